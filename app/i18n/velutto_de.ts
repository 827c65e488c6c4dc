<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>velutto</name>
    <message>
        <source>Filename:	</source>
        <translation>Dateiname:	</translation>
    </message>
    <message>
        <source>Filesize:	%ld bytes</source>
        <translation>Dateigröße:	%ld Bytes</translation>
    </message>
    <message>
        <source>MIDI version:	%d (%s)</source>
        <translation>MIDI-Version:	%d (%s)</translation>
    </message>
    <message>
        <source>single track with multiple channels</source>
        <translation>eine Spur mit mehreren Kanälen</translation>
    </message>
    <message>
        <source>logical tracks with single channel per track</source>
        <translation>logische Spuren mit einem Kanal je Spur</translation>
    </message>
    <message>
        <source>song per track</source>
        <translation>ein Lied je Spur</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>MIDI tracks:	%d</source>
        <translation>MIDI-Spuren:	%d</translation>
    </message>
    <message>
        <source>MIDI resolution:	%d units per beat (1/%d)</source>
        <translation>MIDI-Auflösung:	%d Einheiten pro Schlag (1/%d)</translation>
    </message>
    <message>
        <source>MIDI resolution:	%d frames per second, %d units per frame</source>
        <translation>MIDI-Auflösung:	%d Bilder pro Sekunde, %d Einheiten pro Bild</translation>
    </message>
    <message>
        <source>MIDI resolution:	29.97 frames per second (drop frame), %d units per frame</source>
        <translation>MIDI-Auflösung:	29,97 Bilder pro Sekunde (Drop-Frame), %d Einheiten pro Bild</translation>
    </message>
    <message>
        <source>MIDI song time:	</source>
        <translation>MIDI-Spieldauer:	</translation>
    </message>
    <message>
        <source>MIDI initial tempo:	%d beats per minute</source>
        <translation>MIDI-Anfangstempo:	%d Schläge pro Minute</translation>
    </message>
    <message>
        <source>MIDI copyright:	</source>
        <translation>MIDI-Copyright:	</translation>
    </message>
    <message>
        <source>MIDI lyrics:	</source>
        <translation>MIDI-Liedtext:	</translation>
    </message>
    <message>
        <source>karaoke words</source>
        <translation>Karaoke-Text</translation>
    </message>
    <message>
        <source>words</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>not</source>
        <translation>nicht</translation>
    </message>
    <message>
        <source> available</source>
        <translation> vorhanden</translation>
    </message>
    <message>
        <source>Lyrics:</source>
        <translation>Liedtext:</translation>
    </message>
    <message>
        <source>Markers:</source>
        <translation>Marker:</translation>
    </message>
    <message>
        <source>Other Text:</source>
        <translation>Anderer Text:</translation>
    </message>
    <message>
        <source>Track </source>
        <translation>Spur </translation>
    </message>
    <message>
        <source> Tempotrack</source>
        <translation> Tempospur</translation>
    </message>
    <message>
        <source>no channel</source>
        <translation>kein Kanal</translation>
    </message>
    <message>
        <source>more channels</source>
        <translation>mehrere Kanäle</translation>
    </message>
    <message>
        <source>channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Volume:</source>
        <translation>Lautstärke:</translation>
    </message>
    <message>
        <source>Program:</source>
        <translation>Programm:</translation>
    </message>
    <message>
        <source>Tact:</source>
        <translation>Takt:</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Convert</source>
        <translation>&amp;Konvertieren</translation>
    </message>
    <message>
        <source>&amp;Modify</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;Fenster</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>Ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>Tempo ca&amp;lculator</source>
        <translation>Tempo&amp;rechner</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>B&amp;eenden</translation>
    </message>
    <message>
        <source>Recent File</source>
        <translation>Zuletzt geöffnete Datei</translation>
    </message>
    <message>
        <source>Generate Midi &amp;Medley</source>
        <translation>Midi-&amp;Medley erzeugen</translation>
    </message>
    <message>
        <source>Convert all MIDI files to MIDI format &amp;0</source>
        <translation>Alle MIDI-Dateien in MIDI-Format &amp;0 umwandeln</translation>
    </message>
    <message>
        <source>&amp;Toolbar</source>
        <translation>&amp;Symbolleiste</translation>
    </message>
    <message>
        <source>&amp;Status Bar</source>
        <translation>S&amp;tatusleiste</translation>
    </message>
    <message>
        <source>&amp;Verbose trackinfo</source>
        <translation>&amp;Ausführliche Spurinformation</translation>
    </message>
    <message>
        <source>&amp;About velutto...</source>
        <translation>&amp;Info über velutto...</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Play</source>
        <translation>&amp;Abspielen</translation>
    </message>
    <message>
        <source>Play with standard &amp;midiplayer</source>
        <translation>Mit Standard-&amp;Midiplayer abspielen</translation>
    </message>
    <message>
        <source>&amp;Reset midi device</source>
        <translation>Midi-Gerät &amp;zurücksetzen</translation>
    </message>
    <message>
        <source>General Midi (GM)</source>
        <translation>General Midi (GM)</translation>
    </message>
    <message>
        <source>Roland G&amp;S</source>
        <translation>Roland G&amp;S</translation>
    </message>
    <message>
        <source>Yamaha &amp;XG</source>
        <translation>Yamaha &amp;XG</translation>
    </message>
    <message>
        <source>&amp;Initialize</source>
        <translation>&amp;Initialisieren</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>S&amp;top</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>S&amp;peichern</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>Copy &amp;information</source>
        <translation>&amp;Information kopieren</translation>
    </message>
    <message>
        <source>Copyri&amp;ght</source>
        <translation>Copyri&amp;ght</translation>
    </message>
    <message>
        <source>Edit MIDI trac&amp;k titles</source>
        <translation>MI&amp;DI-Spurtitel bearbeiten</translation>
    </message>
    <message>
        <source>Calculate maximum note pol&amp;yphony</source>
        <translation>Maximale Noten-Pol&amp;yphonie berechnen</translation>
    </message>
    <message>
        <source>&amp;Change MIDI Format</source>
        <translation>MIDI-Format ä&amp;ndern</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>Convert &amp;all MIDI files to MIDI format 0</source>
        <translation>&amp;Alle MIDI-Dateien in MIDI-Format 0 umwandeln</translation>
    </message>
    <message>
        <source>Check and &amp;Repair MIDI</source>
        <translation>MIDI prüfen und &amp;reparieren</translation>
    </message>
    <message>
        <source>R&amp;IFF MIDI  to Standard MIDI</source>
        <translation>R&amp;IFF-MIDI in Standard-MIDI</translation>
    </message>
    <message>
        <source>Generate MIDI &amp;Medley</source>
        <translation>MIDI-&amp;Medley erzeugen</translation>
    </message>
    <message>
        <source>&amp;Karaoke to MIDI with lyrics</source>
        <translation>&amp;Karaoke in MIDI mit Liedtext</translation>
    </message>
    <message>
        <source>MIDI with &amp;lyrics to Karaoke (.kar)</source>
        <translation>MIDI mit &amp;Liedtext in Karaoke (.kar)</translation>
    </message>
    <message>
        <source>Compre&amp;ss MIDI</source>
        <translation>MIDI k&amp;omprimieren</translation>
    </message>
    <message>
        <source>MIDI to &amp;ASCII text</source>
        <translation>MIDI in &amp;ASCII-Text</translation>
    </message>
    <message>
        <source>Ascii file &amp;back to MIDI</source>
        <translation>ASCII-Datei &amp;zurück in MIDI</translation>
    </message>
    <message>
        <source>&amp;Fade</source>
        <translation>&amp;Ausblenden</translation>
    </message>
    <message>
        <source>Change &amp;Volume</source>
        <translation>&amp;Lautstärke ändern</translation>
    </message>
    <message>
        <source>Cut &amp;part of MIDI</source>
        <translation>&amp;Teil der MIDI ausschneiden</translation>
    </message>
    <message>
        <source>Sort track &amp;order</source>
        <translation>Spur&amp;reihenfolge sortieren</translation>
    </message>
    <message>
        <source>Generate rh&amp;ythmic controller values</source>
        <translation>Rh&amp;ythmische Controllerwerte erzeugen</translation>
    </message>
    <message>
        <source>&amp;Trim delay at end of song</source>
        <translation>Pause am Liedende &amp;kürzen</translation>
    </message>
    <message>
        <source>&amp;Note shift (transpose)</source>
        <translation>&amp;Noten verschieben (transponieren)</translation>
    </message>
    <message>
        <source>Map chann&amp;el numbers ...</source>
        <translation>Kanalnu&amp;mmern zuordnen ...</translation>
    </message>
    <message>
        <source>&amp;Humanize MIDI</source>
        <translation>MIDI &amp;humanisieren</translation>
    </message>
    <message>
        <source>&amp;Guess Chords</source>
        <translation>Akkorde &amp;erraten</translation>
    </message>
    <message>
        <source>Seperate &amp;drum instruments</source>
        <translation>&amp;Schlaginstrumente trennen</translation>
    </message>
    <message>
        <source>Seperate notes by programs</source>
        <translation>Noten nach Programmen trennen</translation>
    </message>
    <message>
        <source>Replace Notes ...</source>
        <translation>Noten ersetzen ...</translation>
    </message>
    <message>
        <source>Co&amp;unt in tempo</source>
        <translation>E&amp;inzählen im Tempo</translation>
    </message>
    <message>
        <source>Change midi resolution (PP&amp;Q)</source>
        <translation>MIDI-Auflösung ändern (PP&amp;Q)</translation>
    </message>
    <message>
        <source>&amp;Stretch note duration ...</source>
        <translation>Noten&amp;dauer strecken ...</translation>
    </message>
    <message>
        <source>&amp;Mute voices</source>
        <translation>Stimmen st&amp;ummschalten</translation>
    </message>
    <message>
        <source>Generate setup measu&amp;re ...</source>
        <translation>Setu&amp;p-Takt erzeugen ...</translation>
    </message>
    <message>
        <source>&amp;Text encoding</source>
        <translation>&amp;Textkodierung</translation>
    </message>
    <message>
        <source>&amp;Automatic</source>
        <translation>&amp;Automatisch</translation>
    </message>
    <message>
        <source>UTF-8</source>
        <translation>UTF-8</translation>
    </message>
    <message>
        <source>show the texts of each song in the encoding found for it</source>
        <translation>zeigt die Texte jedes Lieds in der Kodierung, die für es gefunden wurde</translation>
    </message>
    <message>
        <source>show the texts of every song in this encoding</source>
        <translation>zeigt die Texte aller Lieder in dieser Kodierung</translation>
    </message>
    <message>
        <source>Windows-1252 (Western European)</source>
        <translation>Windows-1252 (Westeuropäisch)</translation>
    </message>
    <message>
        <source>Windows-1250 (Central European)</source>
        <translation>Windows-1250 (Mitteleuropäisch)</translation>
    </message>
    <message>
        <source>Windows-1251 (Cyrillic)</source>
        <translation>Windows-1251 (Kyrillisch)</translation>
    </message>
    <message>
        <source>Windows-1253 (Greek)</source>
        <translation>Windows-1253 (Griechisch)</translation>
    </message>
    <message>
        <source>ISO-8859-1 (Western European)</source>
        <translation>ISO-8859-1 (Westeuropäisch)</translation>
    </message>
    <message>
        <source>ISO-8859-2 (Central European)</source>
        <translation>ISO-8859-2 (Mitteleuropäisch)</translation>
    </message>
    <message>
        <source>ISO-8859-3 (South European)</source>
        <translation>ISO-8859-3 (Südeuropäisch)</translation>
    </message>
    <message>
        <source>ISO-8859-4 (Baltic)</source>
        <translation>ISO-8859-4 (Baltisch)</translation>
    </message>
    <message>
        <source>ISO-8859-5 (Cyrillic)</source>
        <translation>ISO-8859-5 (Kyrillisch)</translation>
    </message>
    <message>
        <source>ISO-8859-7 (Greek)</source>
        <translation>ISO-8859-7 (Griechisch)</translation>
    </message>
    <message>
        <source>ISO-8859-9 (Turkish)</source>
        <translation>ISO-8859-9 (Türkisch)</translation>
    </message>
    <message>
        <source>ISO-8859-13 (Baltic)</source>
        <translation>ISO-8859-13 (Baltisch)</translation>
    </message>
    <message>
        <source>ISO-8859-15 (Western European)</source>
        <translation>ISO-8859-15 (Westeuropäisch)</translation>
    </message>
    <message>
        <source>ISO-8859-16 (South-Eastern European)</source>
        <translation>ISO-8859-16 (Südosteuropäisch)</translation>
    </message>
    <message>
        <source>Shift-JIS (Japanese)</source>
        <translation>Shift-JIS (Japanisch)</translation>
    </message>
    <message>
        <source>EUC-JP (Japanese)</source>
        <translation>EUC-JP (Japanisch)</translation>
    </message>
    <message>
        <source>GB18030 (Chinese, simplified)</source>
        <translation>GB18030 (Chinesisch, vereinfacht)</translation>
    </message>
    <message>
        <source>Big5 (Chinese, traditional)</source>
        <translation>Big5 (Chinesisch, traditionell)</translation>
    </message>
    <message>
        <source>EUC-KR (Korean)</source>
        <translation>EUC-KR (Koreanisch)</translation>
    </message>
    <message>
        <source>Midi &amp;Standard</source>
        <translation>Midi-&amp;Standard</translation>
    </message>
    <message>
        <source>&amp;No midi mode</source>
        <translation>&amp;Kein Midi-Modus</translation>
    </message>
    <message>
        <source>&amp;GM only</source>
        <translation>Nur &amp;GM</translation>
    </message>
    <message>
        <source>GM &amp;Reset</source>
        <translation>GM-&amp;Reset</translation>
    </message>
    <message>
        <source>MIDI Output ...</source>
        <translation>MIDI-Ausgabe ...</translation>
    </message>
    <message>
        <source>&amp;New Window</source>
        <translation>&amp;Neues Fenster</translation>
    </message>
    <message>
        <source>&amp;Cascade</source>
        <translation>Ü&amp;berlappend</translation>
    </message>
    <message>
        <source>&amp;Tile</source>
        <translation>Neben&amp;einander</translation>
    </message>
    <message>
        <source>&amp;Arrange Icons</source>
        <translation>&amp;Symbole anordnen</translation>
    </message>
    <message>
        <source>Midi format 1 to format 0</source>
        <translation>Midi-Format 1 in Format 0</translation>
    </message>
    <message>
        <source>Format 1 -&gt; 0</source>
        <translation>Format 1 -&gt; 0</translation>
    </message>
    <message>
        <source>Midi format 0 to format 1</source>
        <translation>Midi-Format 0 in Format 1</translation>
    </message>
    <message>
        <source>Format 0 -&gt; 1</source>
        <translation>Format 0 -&gt; 1</translation>
    </message>
    <message>
        <source>Play midi</source>
        <translation>Midi abspielen</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Checks MIDI file format and repairs if necessary</source>
        <translation>Prüft das MIDI-Dateiformat und repariert es bei Bedarf</translation>
    </message>
    <message>
        <source>Repair</source>
        <translation>Reparieren</translation>
    </message>
    <message>
        <source>Fade velocity between two times and two percentage values</source>
        <translation>Anschlagstärke zwischen zwei Zeiten und zwei Prozentwerten überblenden</translation>
    </message>
    <message>
        <source>Fade</source>
        <translation>Ausblenden</translation>
    </message>
    <message>
        <source>Concatenate two or more MIDI files to one song medley</source>
        <translation>Zwei oder mehr MIDI-Dateien zu einem Medley verbinden</translation>
    </message>
    <message>
        <source>Make Medley</source>
        <translation>Medley erzeugen</translation>
    </message>
    <message>
        <source>Play current midi document with your favorite midi player</source>
        <translation>Aktuelles Midi-Dokument mit Ihrem bevorzugten Midiplayer abspielen</translation>
    </message>
    <message>
        <source>Start Player</source>
        <translation>Player starten</translation>
    </message>
    <message>
        <source>Delete Midi File</source>
        <translation>Midi-Datei löschen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Change volume or note velocities by percentage</source>
        <translation>Lautstärke oder Anschlagstärke prozentual ändern</translation>
    </message>
    <message>
        <source>Change volume</source>
        <translation>Lautstärke ändern</translation>
    </message>
    <message>
        <source>copy MIDI events between start and end time to a new MIDI</source>
        <translation>MIDI-Ereignisse zwischen Start- und Endzeit in eine neue MIDI kopieren</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>Set controllers in timed steps to incremented or random values</source>
        <translation>Controller in zeitlichen Schritten auf steigende oder zufällige Werte setzen</translation>
    </message>
    <message>
        <source>Controllers</source>
        <translation>Controller</translation>
    </message>
    <message>
        <source>.kar file to .mid with lyrics specially formatted for applications</source>
        <translation>.kar-Datei in .mid mit für Anwendungen formatiertem Liedtext</translation>
    </message>
    <message>
        <source>.kar -&gt; .mid</source>
        <translation>.kar -&gt; .mid</translation>
    </message>
    <message>
        <source>convert MIDI file with lyrics into Karaoke file (.kar)</source>
        <translation>MIDI-Datei mit Liedtext in Karaoke-Datei (.kar) umwandeln</translation>
    </message>
    <message>
        <source>.mid -&gt; .kar</source>
        <translation>.mid -&gt; .kar</translation>
    </message>
    <message>
        <source>trim longer mute finish of song</source>
        <translation>Längere Stille am Liedende kürzen</translation>
    </message>
    <message>
        <source>Trim</source>
        <translation>Kürzen</translation>
    </message>
    <message>
        <source>calculates maximum number of notes playing at same time</source>
        <translation>Berechnet die größte Zahl gleichzeitig klingender Noten</translation>
    </message>
    <message>
        <source>Calculate Polyphony</source>
        <translation>Polyphonie berechnen</translation>
    </message>
    <message>
        <source>Play reset GM sysex</source>
        <translation>GM-Reset-Sysex senden</translation>
    </message>
    <message>
        <source>GM Reset</source>
        <translation>GM-Reset</translation>
    </message>
    <message>
        <source>Play reset GS sysex</source>
        <translation>GS-Reset-Sysex senden</translation>
    </message>
    <message>
        <source>GS Reset</source>
        <translation>GS-Reset</translation>
    </message>
    <message>
        <source>Play Yamaha XG reset sysex</source>
        <translation>Yamaha-XG-Reset-Sysex senden</translation>
    </message>
    <message>
        <source>XG Reset</source>
        <translation>XG-Reset</translation>
    </message>
    <message>
        <source>Rearrange track order by moving tracks up or down</source>
        <translation>Spurreihenfolge durch Verschieben der Spuren ändern</translation>
    </message>
    <message>
        <source>Sort Tracks</source>
        <translation>Spuren sortieren</translation>
    </message>
    <message>
        <source>generates compacter form of midi file with identical content</source>
        <translation>Erzeugt eine kompaktere Midi-Datei mit gleichem Inhalt</translation>
    </message>
    <message>
        <source>Compress</source>
        <translation>Komprimieren</translation>
    </message>
    <message>
        <source>Initialize midi device</source>
        <translation>Midi-Gerät initialisieren</translation>
    </message>
    <message>
        <source>Initialize</source>
        <translation>Initialisieren</translation>
    </message>
    <message>
        <source>Humanize MIDI files by generating little timing errors and varying note velocities</source>
        <translation>MIDI-Dateien durch kleine Zeitfehler und wechselnde Anschlagstärken menschlicher machen</translation>
    </message>
    <message>
        <source>Humanize</source>
        <translation>Humanisieren</translation>
    </message>
    <message>
        <source>shifts notes of certain channels some half notes up or down</source>
        <translation>Verschiebt die Noten bestimmter Kanäle um einige Halbtöne nach oben oder unten</translation>
    </message>
    <message>
        <source>Shift notes</source>
        <translation>Noten verschieben</translation>
    </message>
    <message>
        <source>convert MIDI to readable text</source>
        <translation>MIDI in lesbaren Text umwandeln</translation>
    </message>
    <message>
        <source>MIDI to Text</source>
        <translation>MIDI in Text</translation>
    </message>
    <message>
        <source>converts text file that has format produced by Midi to Ascii back to MIDI file</source>
        <translation>Wandelt eine Textdatei im Format von MIDI in ASCII zurück in eine MIDI-Datei</translation>
    </message>
    <message>
        <source>Text to MIDI</source>
        <translation>Text in MIDI</translation>
    </message>
    <message>
        <source>Start your standard editor to modify current document file</source>
        <translation>Startet Ihren Standard-Editor für die Datei des aktuellen Dokuments</translation>
    </message>
    <message>
        <source>Edit Text</source>
        <translation>Text bearbeiten</translation>
    </message>
    <message>
        <source>convert between MIDI and ASCII text</source>
        <translation>Zwischen MIDI und ASCII-Text umwandeln</translation>
    </message>
    <message>
        <source>MIDI to Text and back</source>
        <translation>MIDI in Text und zurück</translation>
    </message>
    <message>
        <source>Renumber the midi channels</source>
        <translation>Die Midi-Kanäle neu nummerieren</translation>
    </message>
    <message>
        <source>Map channels</source>
        <translation>Kanäle zuordnen</translation>
    </message>
    <message>
        <source>Guess chords and write them synchronized into a new midi track</source>
        <translation>Akkorde erraten und synchron in eine neue Midi-Spur schreiben</translation>
    </message>
    <message>
        <source>Guess Chords</source>
        <translation>Akkorde erraten</translation>
    </message>
    <message>
        <source>Split the drum notes (channel 10) into seperate midi tracks</source>
        <translation>Die Schlagzeugnoten (Kanal 10) in eigene Midi-Spuren aufteilen</translation>
    </message>
    <message>
        <source>Split Drums</source>
        <translation>Schlagzeug aufteilen</translation>
    </message>
    <message>
        <source>Split notes at program changes into seperate tracks</source>
        <translation>Noten bei Programmwechseln in eigene Spuren aufteilen</translation>
    </message>
    <message>
        <source>Split Programs</source>
        <translation>Programme aufteilen</translation>
    </message>
    <message>
        <source>Replace one or more notes and optionally their channel</source>
        <translation>Eine oder mehrere Noten und wahlweise ihren Kanal ersetzen</translation>
    </message>
    <message>
        <source>Replace Notes</source>
        <translation>Noten ersetzen</translation>
    </message>
    <message>
        <source>Insert a measure that counts in tempo</source>
        <translation>Einen Takt einfügen, der im Tempo einzählt</translation>
    </message>
    <message>
        <source>Count in</source>
        <translation>Einzählen</translation>
    </message>
    <message>
        <source>change midi resolution (units per quarternote)</source>
        <translation>MIDI-Auflösung ändern (Einheiten pro Viertelnote)</translation>
    </message>
    <message>
        <source>Change Resolution</source>
        <translation>Auflösung ändern</translation>
    </message>
    <message>
        <source>show copyright or add a new copyright text</source>
        <translation>Copyright anzeigen oder einen neuen Copyright-Text hinzufügen</translation>
    </message>
    <message>
        <source>Copyright</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>Show and optionally modify track title text</source>
        <translation>Spurtitel anzeigen und wahlweise ändern</translation>
    </message>
    <message>
        <source>Edit Track Titles</source>
        <translation>Spurtitel bearbeiten</translation>
    </message>
    <message>
        <source>guess tempo by clicking every beat</source>
        <translation>Tempo durch Klicken auf jeden Schlag bestimmen</translation>
    </message>
    <message>
        <source>BPM calculator</source>
        <translation>BPM-Rechner</translation>
    </message>
    <message>
        <source>change duration of selected notes by percentage or incremental</source>
        <translation>Dauer ausgewählter Noten prozentual oder schrittweise ändern</translation>
    </message>
    <message>
        <source>stretch note duration</source>
        <translation>Notendauer strecken</translation>
    </message>
    <message>
        <source>Delete or silent selected tracks or channels</source>
        <translation>Ausgewählte Spuren oder Kanäle löschen oder stummschalten</translation>
    </message>
    <message>
        <source>Mute voices</source>
        <translation>Stimmen stummschalten</translation>
    </message>
    <message>
        <source>Inserts a bar with reset commands and missing initializations</source>
        <translation>Fügt einen Takt mit Reset-Befehlen und fehlenden Initialisierungen ein</translation>
    </message>
    <message>
        <source>Generate setup measure</source>
        <translation>Setup-Takt erzeugen</translation>
    </message>
    <message>
        <source>Copy content description to clipboard</source>
        <translation>Inhaltsbeschreibung in die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>converts RIFF MIDI (*.rmi) to Standard MIDI (.mid)</source>
        <translation>Wandelt RIFF-MIDI (*.rmi) in Standard-MIDI (.mid) um</translation>
    </message>
    <message>
        <source>toggle between viewing short or verbose track information</source>
        <translation>Zwischen kurzer und ausführlicher Spurinformation umschalten</translation>
    </message>
    <message>
        <source>inserts GM Reset Sysex before playing, removes other sysex data</source>
        <translation>Fügt vor dem Abspielen ein GM-Reset-Sysex ein und entfernt andere Sysex-Daten</translation>
    </message>
    <message>
        <source>play midi as in file</source>
        <translation>Midi so abspielen, wie es in der Datei steht</translation>
    </message>
    <message>
        <source>change midi format in many files of directory and subdirectories</source>
        <translation>Midi-Format vieler Dateien eines Verzeichnisses und seiner Unterverzeichnisse ändern</translation>
    </message>
    <message>
        <source>select output device for internal midiplayer</source>
        <translation>Ausgabegerät für den eingebauten Midiplayer wählen</translation>
    </message>
    <message>
        <source>Open an existing document</source>
        <translation>Ein vorhandenes Dokument öffnen</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Save the active document with a new name</source>
        <translation>Das aktive Dokument unter neuem Namen speichern</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>Save the active document</source>
        <translation>Das aktive Dokument speichern</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Close the active document</source>
        <translation>Das aktive Dokument schließen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Quit the application; prompts to save documents</source>
        <translation>Die Anwendung beenden; fragt, ob Dokumente gespeichert werden sollen</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Display program information, version number and copyright</source>
        <translation>Programminformation, Versionsnummer und Copyright anzeigen</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Open another window for the active document</source>
        <translation>Ein weiteres Fenster für das aktive Dokument öffnen</translation>
    </message>
    <message>
        <source>New Window</source>
        <translation>Neues Fenster</translation>
    </message>
    <message>
        <source>Arrange windows so they overlap</source>
        <translation>Fenster überlappend anordnen</translation>
    </message>
    <message>
        <source>Cascade Windows</source>
        <translation>Überlappend</translation>
    </message>
    <message>
        <source>Arrange windows as non-overlapping tiles</source>
        <translation>Fenster nebeneinander anordnen</translation>
    </message>
    <message>
        <source>Tile Windows</source>
        <translation>Nebeneinander</translation>
    </message>
    <message>
        <source>Arrange icons at the bottom of the window</source>
        <translation>Symbole am unteren Fensterrand anordnen</translation>
    </message>
    <message>
        <source>Arrange Icons</source>
        <translation>Symbole anordnen</translation>
    </message>
    <message>
        <source>Show or hide the toolbar</source>
        <translation>Symbolleiste ein- oder ausblenden</translation>
    </message>
    <message>
        <source>Toggle ToolBar</source>
        <translation>Symbolleiste</translation>
    </message>
    <message>
        <source>Show or hide the status bar</source>
        <translation>Statusleiste ein- oder ausblenden</translation>
    </message>
    <message>
        <source>Toggle StatusBar</source>
        <translation>Statusleiste</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>Save changes to %1?</source>
        <translation>Änderungen an %1 speichern?</translation>
    </message>
    <message>
        <source>%1
Cannot open this file.</source>
        <translation>%1
Diese Datei kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>About velutto</source>
        <translation>Info über velutto</translation>
    </message>
    <message>
        <source>No MIDI output device is available.</source>
        <translation>Kein MIDI-Ausgabegerät vorhanden.</translation>
    </message>
    <message>
        <source>Really delete %s?</source>
        <translation>%s wirklich löschen?</translation>
    </message>
    <message>
        <source>Cannot delete %s</source>
        <translation>%s kann nicht gelöscht werden</translation>
    </message>
    <message>
        <source>original file:   %6ld Bytes
compressed file: %6ld Bytes
compression ratio: %d%%</source>
        <translation>Originaldatei:      %6ld Bytes
komprimierte Datei: %6ld Bytes
Kompressionsrate: %d%%</translation>
    </message>
    <message>
        <source>Cannot generate medley with corrupt midi %s
</source>
        <translation>Mit der fehlerhaften Midi %s kann kein Medley erzeugt werden
</translation>
    </message>
    <message>
        <source>conversion of midi version to type 0 failed for %s
</source>
        <translation>Umwandlung von %s in Midi-Format 0 misslungen
</translation>
    </message>
    <message>
        <source>Too many files (max. %d allowed)
</source>
        <translation>Zu viele Dateien (höchstens %d erlaubt)
</translation>
    </message>
    <message>
        <source>MCI error %d: %s
</source>
        <translation>MCI-Fehler %d: %s
</translation>
    </message>
    <message>
        <source>Convert %s/*.* to %s</source>
        <translation>%s/*.* umwandeln nach %s</translation>
    </message>
    <message>
        <source>Invalid resolution: %s</source>
        <translation>Ungültige Auflösung: %s</translation>
    </message>
    <message>
        <source>Copyright:

%s</source>
        <translation>Copyright:

%s</translation>
    </message>
    <message>
        <source>%s has been modified outside this program! Loading it again.</source>
        <translation>%s wurde außerhalb dieses Programms geändert! Die Datei wird neu geladen.</translation>
    </message>
    <message>
        <source>The file %s was not found.</source>
        <translation>Die Datei %s wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>The operating system denied access to file %s</source>
        <translation>Das Betriebssystem verweigert den Zugriff auf die Datei %s</translation>
    </message>
    <message>
        <source>The file %s is invalid.</source>
        <translation>Die Datei %s ist ungültig.</translation>
    </message>
    <message>
        <source>There is no application associated with the extension of file %s</source>
        <translation>Der Endung der Datei %s ist kein Programm zugeordnet</translation>
    </message>
    <message>
        <source>Operation failed. Use repair function to be sure that the midi file is functional. Other reasons might be: disk full or error, file path invalid, midi file invalid, output file write protected, ...</source>
        <translation>Vorgang fehlgeschlagen. Verwenden Sie die Reparaturfunktion, um sicherzugehen, dass die Midi-Datei funktioniert. Andere Gründe können sein: Datenträger voll oder fehlerhaft, Dateipfad ungültig, Midi-Datei ungültig, Ausgabedatei schreibgeschützt, ...</translation>
    </message>
    <message>
        <source>Cannot convert. File contains errors.</source>
        <translation>Umwandlung nicht möglich. Die Datei enthält Fehler.</translation>
    </message>
    <message>
        <source>Midi has already format 0.</source>
        <translation>Die Midi hat bereits Format 0.</translation>
    </message>
    <message>
        <source>Format 2 to 0 conversion currently not supported.</source>
        <translation>Umwandlung von Format 2 in 0 wird derzeit nicht unterstützt.</translation>
    </message>
    <message>
        <source>Midi has already format 1</source>
        <translation>Die Midi hat bereits Format 1</translation>
    </message>
    <message>
        <source>Format 2 to format 1 conversion currently not supported</source>
        <translation>Umwandlung von Format 2 in Format 1 wird derzeit nicht unterstützt</translation>
    </message>
    <message>
        <source>Midi file has valid standard midi format. Repair not needed.</source>
        <translation>Die Midi-Datei hat ein gültiges Standard-Midi-Format. Reparatur nicht nötig.</translation>
    </message>
    <message>
        <source>No midi data found. Repair not possible.</source>
        <translation>Keine Midi-Daten gefunden. Reparatur nicht möglich.</translation>
    </message>
    <message>
        <source>Warning: much data lost during conversion.</source>
        <translation>Warnung: bei der Umwandlung gingen viele Daten verloren.</translation>
    </message>
    <message>
        <source>Conversion failed.</source>
        <translation>Umwandlung fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Resolution not different, no changes necessary
</source>
        <translation>Auflösung nicht verschieden, keine Änderung nötig
</translation>
    </message>
    <message>
        <source>Enter a copyright text:</source>
        <translation>Copyright-Text eingeben:</translation>
    </message>
    <message>
        <source>Too few files (at least 2 files required)
</source>
        <translation>Zu wenige Dateien (mindestens 2 Dateien nötig)
</translation>
    </message>
    <message>
        <source>Cannot perform operation on this file due to midi format errors.</source>
        <translation>Der Vorgang ist wegen Fehlern im Midi-Format für diese Datei nicht möglich.</translation>
    </message>
    <message>
        <source>Compression not necessary</source>
        <translation>Komprimierung nicht nötig</translation>
    </message>
    <message>
        <source>Maximum Note Polyphony:

%d notes are playing at %d:%02d:%02d.%03d (midi unit %ld)</source>
        <translation>Maximale Notenpolyphonie:

%d Noten klingen gleichzeitig bei %d:%02d:%02d.%03d (MIDI-Einheit %ld)</translation>
    </message>
    <message>
        <source>couldn't prepare for midi player, play original midi</source>
        <translation>Vorbereitung für den Midiplayer misslungen, die Original-Midi wird gespielt</translation>
    </message>
    <message>
        <source>The operating system is out of memory or resources</source>
        <translation>Das Betriebssystem hat keinen Speicher oder keine Ressourcen mehr</translation>
    </message>
    <message>
        <source>It isn't allowed to convert to same directory.</source>
        <translation>Umwandeln in dasselbe Verzeichnis ist nicht erlaubt.</translation>
    </message>
    <message>
        <source>&amp;Piano roll</source>
        <translation>&amp;Klavierrolle</translation>
    </message>
    <message>
        <source>Show or hide the notes of the song as a piano roll</source>
        <translation>Die Noten des Liedes als Klavierrolle zeigen oder verbergen</translation>
    </message>
    <message>
        <source>Piano Roll</source>
        <translation>Klavierrolle</translation>
    </message>
    <message>
        <source>This song has no notes.</source>
        <translation>Dieses Lied hat keine Noten.</translation>
    </message>
    <message>
        <source>%1, track %2, channel %3, velocity %4, start %5 (%6), length %7 ticks (%8)</source>
        <translation>%1, Spur %2, Kanal %3, Anschlag %4, Beginn %5 (%6), Länge %7 Einheiten (%8)</translation>
    </message>
    <message>
        <source>Zoom in time</source>
        <translation>Zeitlich vergrößern</translation>
    </message>
    <message>
        <source>Zoom out time</source>
        <translation>Zeitlich verkleinern</translation>
    </message>
    <message>
        <source>Zoom in pitch</source>
        <translation>In der Tonhöhe vergrößern</translation>
    </message>
    <message>
        <source>Zoom out pitch</source>
        <translation>In der Tonhöhe verkleinern</translation>
    </message>
    <message>
        <source>Fit to window</source>
        <translation>An das Fenster anpassen</translation>
    </message>
    <message>
        <source>Show all tracks</source>
        <translation>Alle Spuren zeigen</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>all channels</source>
        <translation>alle Kanäle</translation>
    </message>
    <message>
        <source> middle C</source>
        <translation> mittleres C</translation>
    </message>
    <message>
        <source>Midi Files (*.mid);;Karaoke Midi Files (*.kar);;RIFF Midi Files (*.rmi);;All Files (*)</source>
        <translation>Midi-Dateien (*.mid);;Karaoke-Midi-Dateien (*.kar);;RIFF-Midi-Dateien (*.rmi);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>10 (GM Drums)</source>
        <translation>10 (GM-Schlagzeug)</translation>
    </message>
    <message>
        <source>Note replacement definitions (*.rpl);;All Files (*)</source>
        <translation>Notenersetzungen (*.rpl);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Cannot write %1</source>
        <translation>%1 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>-12 (octave lower)</source>
        <translation>-12 (Oktave tiefer)</translation>
    </message>
    <message>
        <source>-2 (note down)</source>
        <translation>-2 (Ganzton tiefer)</translation>
    </message>
    <message>
        <source>-1 (halfnote down)</source>
        <translation>-1 (Halbton tiefer)</translation>
    </message>
    <message>
        <source>+1 (halfnote up)</source>
        <translation>+1 (Halbton höher)</translation>
    </message>
    <message>
        <source>+2 (note up)</source>
        <translation>+2 (Ganzton höher)</translation>
    </message>
    <message>
        <source>+12 (octave up)</source>
        <translation>+12 (Oktave höher)</translation>
    </message>
</context>
<context>
    <name>ui::AboutDialog</name>
    <message>
        <source>About velutto</source>
        <translation>Info über velutto</translation>
    </message>
    <message>
        <source>velutto Version</source>
        <translation>velutto Version</translation>
    </message>
</context>
<context>
    <name>ui::BatchProgressWindow</name>
    <message>
        <source>Abort</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>ui::ChannelMapDialog</name>
    <message>
        <source>Map channels</source>
        <translation>Kanäle zuordnen</translation>
    </message>
    <message>
        <source>10 (drums)</source>
        <translation>10 (Schlagzeug)</translation>
    </message>
</context>
<context>
    <name>ui::ChordDialog</name>
    <message>
        <source>Guess chords</source>
        <translation>Akkorde erraten</translation>
    </message>
    <message>
        <source>Marker</source>
        <translation>Marker</translation>
    </message>
    <message>
        <source>Lyrics</source>
        <translation>Liedtext</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Each bar (measure)</source>
        <translation>Jeder Takt</translation>
    </message>
    <message>
        <source>twice each bar (half measure)</source>
        <translation>zweimal je Takt (halber Takt)</translation>
    </message>
    <message>
        <source>Chord &amp;text format:</source>
        <translation>Akkord-&amp;Textformat:</translation>
    </message>
    <message>
        <source>&amp;Frequency:</source>
        <translation>&amp;Häufigkeit:</translation>
    </message>
</context>
<context>
    <name>ui::ControllerDialog</name>
    <message>
        <source>Generate controls</source>
        <translation>Controller erzeugen</translation>
    </message>
    <message>
        <source>any</source>
        <translation>beliebig</translation>
    </message>
    <message>
        <source>Random</source>
        <translation>Zufällig</translation>
    </message>
    <message>
        <source>increasing</source>
        <translation>steigend</translation>
    </message>
    <message>
        <source>decreasing</source>
        <translation>fallend</translation>
    </message>
    <message>
        <source>random</source>
        <translation>zufällig</translation>
    </message>
    <message>
        <source>no loop</source>
        <translation>keine Wiederholung</translation>
    </message>
    <message>
        <source>loop cycle</source>
        <translation>zyklisch wiederholen</translation>
    </message>
    <message>
        <source>loop up and down</source>
        <translation>auf und ab wiederholen</translation>
    </message>
    <message>
        <source>Controller:</source>
        <translation>Controller:</translation>
    </message>
    <message>
        <source>Channel:</source>
        <translation>Kanal:</translation>
    </message>
    <message>
        <source>Track:</source>
        <translation>Spur:</translation>
    </message>
    <message>
        <source>Time (ms):</source>
        <translation>Zeit (ms):</translation>
    </message>
    <message>
        <source>Step time (ms):</source>
        <translation>Schrittzeit (ms):</translation>
    </message>
    <message>
        <source>Value range:</source>
        <translation>Wertebereich:</translation>
    </message>
    <message>
        <source>Init value:</source>
        <translation>Startwert:</translation>
    </message>
    <message>
        <source>Increment:</source>
        <translation>Schrittweite:</translation>
    </message>
    <message>
        <source>Max:</source>
        <translation>Max.:</translation>
    </message>
    <message>
        <source>Direction:</source>
        <translation>Richtung:</translation>
    </message>
    <message>
        <source>Loop:</source>
        <translation>Wiederholung:</translation>
    </message>
</context>
<context>
    <name>ui::CutDialog</name>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>&amp;Starttime:</source>
        <translation>&amp;Startzeit:</translation>
    </message>
    <message>
        <source>&amp;Endtime:</source>
        <translation>&amp;Endzeit:</translation>
    </message>
    <message>
        <source>Invalid time specified. Time must be seconds or minutes:seconds</source>
        <translation>Ungültige Zeit angegeben. Die Zeit muss in Sekunden oder Minuten:Sekunden angegeben werden</translation>
    </message>
</context>
<context>
    <name>ui::DirectoryChooser</name>
    <message>
        <source>Directory chooser</source>
        <translation>Verzeichnisauswahl</translation>
    </message>
    <message>
        <source>&amp;New directory</source>
        <translation>&amp;Neues Verzeichnis</translation>
    </message>
    <message>
        <source>&amp;Directory:</source>
        <translation>&amp;Verzeichnis:</translation>
    </message>
    <message>
        <source>D&amp;rive:</source>
        <translation>&amp;Laufwerk:</translation>
    </message>
    <message>
        <source>Create a new directory</source>
        <translation>Ein neues Verzeichnis anlegen</translation>
    </message>
    <message>
        <source>Enter name of new directory</source>
        <translation>Namen des neuen Verzeichnisses eingeben</translation>
    </message>
    <message>
        <source>Name contains illegal characters</source>
        <translation>Der Name enthält unzulässige Zeichen</translation>
    </message>
</context>
<context>
    <name>ui::FadeDialog</name>
    <message>
        <source>Fade Velocity</source>
        <translation>Anschlagstärke überblenden</translation>
    </message>
    <message>
        <source>Time: 0:00 - %d:%02d	Units: 0 - %ld	Beats: 0 - %ld
</source>
        <translation>Zeit: 0:00 - %d:%02d	Einheiten: 0 - %ld	Schläge: 0 - %ld
</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Units</source>
        <translation>Einheiten</translation>
    </message>
    <message>
        <source>Beats</source>
        <translation>Schläge</translation>
    </message>
    <message>
        <source>Fade in</source>
        <translation>Einblenden</translation>
    </message>
    <message>
        <source>Fade out</source>
        <translation>Ausblenden</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>Velocity</source>
        <translation>Anschlag</translation>
    </message>
    <message>
        <source>Start:</source>
        <translation>Start:</translation>
    </message>
    <message>
        <source>End:</source>
        <translation>Ende:</translation>
    </message>
    <message>
        <source>Channels:</source>
        <translation>Kanäle:</translation>
    </message>
    <message>
        <source>Field must contain a valid position</source>
        <translation>Das Feld muss eine gültige Position enthalten</translation>
    </message>
    <message>
        <source>Illegal character in %1 found</source>
        <translation>Unzulässiges Zeichen in %1 gefunden</translation>
    </message>
    <message>
        <source>Invalid syntax used for time %1
usage: min:seconds[.microseconds]</source>
        <translation>Ungültige Schreibweise der Zeit %1
Schreibweise: min:sekunden[.mikrosekunden]</translation>
    </message>
</context>
<context>
    <name>ui::HumanizeDialog</name>
    <message>
        <source>Humanize MIDI</source>
        <translation>MIDI humanisieren</translation>
    </message>
    <message>
        <source>humanize &amp;timing</source>
        <translation>&amp;Zeitablauf humanisieren</translation>
    </message>
    <message>
        <source>humanize note &amp;velocities</source>
        <translation>&amp;Anschlagstärken humanisieren</translation>
    </message>
    <message>
        <source>1 - minimum</source>
        <translation>1 - minimal</translation>
    </message>
    <message>
        <source>3 - soft</source>
        <translation>3 - leicht</translation>
    </message>
    <message>
        <source>5 - medium</source>
        <translation>5 - mittel</translation>
    </message>
    <message>
        <source>10 - heavy</source>
        <translation>10 - stark</translation>
    </message>
    <message>
        <source>&amp;Level:</source>
        <translation>&amp;Stufe:</translation>
    </message>
    <message>
        <source>Time or Velocities or both must be checked</source>
        <translation>Zeit oder Anschlagstärken oder beides muss gewählt sein</translation>
    </message>
</context>
<context>
    <name>ui::KaraokeDialog</name>
    <message>
        <source>Karaoke to midi with lyrics</source>
        <translation>Karaoke in Midi mit Liedtext</translation>
    </message>
    <message>
        <source>Cakewalk (4.0 or higher)</source>
        <translation>Cakewalk (4.0 oder neuer)</translation>
    </message>
    <message>
        <source>Cakewalk (3.x or older)</source>
        <translation>Cakewalk (3.x oder älter)</translation>
    </message>
</context>
<context>
    <name>ui::MedleyDialog</name>
    <message>
        <source>Medley</source>
        <translation>Medley</translation>
    </message>
    <message>
        <source>Song &amp;List:</source>
        <translation>&amp;Liederliste:</translation>
    </message>
    <message>
        <source>Make Medley</source>
        <translation>Medley erzeugen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Insert Midi</source>
        <translation>Midi &amp;einfügen</translation>
    </message>
    <message>
        <source>&amp;Remove Midi</source>
        <translation>Midi ent&amp;fernen</translation>
    </message>
    <message>
        <source>Move &amp;Up</source>
        <translation>Nach &amp;oben</translation>
    </message>
    <message>
        <source>Move &amp;Down</source>
        <translation>Nach &amp;unten</translation>
    </message>
</context>
<context>
    <name>ui::MuteDialog</name>
    <message>
        <source>Mute</source>
        <translation>Stummschalten</translation>
    </message>
    <message>
        <source>M&amp;ethod:</source>
        <translation>&amp;Verfahren:</translation>
    </message>
    <message>
        <source>&amp;Delete all events</source>
        <translation>Alle Ereignisse &amp;löschen</translation>
    </message>
    <message>
        <source>&amp;Silent (volume 0)</source>
        <translation>&amp;Stumm (Lautstärke 0)</translation>
    </message>
    <message>
        <source>Delete  &amp;notes</source>
        <translation>&amp;Noten löschen</translation>
    </message>
    <message>
        <source>Si&amp;lent notes (low velocity)</source>
        <translation>&amp;Leise Noten (geringe Anschlagstärke)</translation>
    </message>
    <message>
        <source>&amp;Tracks:</source>
        <translation>&amp;Spuren:</translation>
    </message>
    <message>
        <source>&amp;Channels:</source>
        <translation>&amp;Kanäle:</translation>
    </message>
</context>
<context>
    <name>ui::OutputDeviceDialog</name>
    <message>
        <source>MIDI Output Device Selection</source>
        <translation>Auswahl des MIDI-Ausgabegeräts</translation>
    </message>
</context>
<context>
    <name>ui::ReplaceNoteDialog</name>
    <message>
        <source>Replace a note</source>
        <translation>Eine Note ersetzen</translation>
    </message>
    <message>
        <source>old channel</source>
        <translation>alter Kanal</translation>
    </message>
    <message>
        <source>old note</source>
        <translation>alte Note</translation>
    </message>
    <message>
        <source>new channel</source>
        <translation>neuer Kanal</translation>
    </message>
    <message>
        <source>new note</source>
        <translation>neue Note</translation>
    </message>
</context>
<context>
    <name>ui::ReplaceNotesDialog</name>
    <message>
        <source>Replace notes</source>
        <translation>Noten ersetzen</translation>
    </message>
    <message>
        <source>Insert one or more note replacements into the list, they will be applied on current midi file </source>
        <translation>Fügen Sie eine oder mehrere Notenersetzungen in die Liste ein; sie werden auf die aktuelle Midi-Datei angewendet </translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Clear</source>
        <translation>&amp;Leeren</translation>
    </message>
    <message>
        <source>&amp;Append</source>
        <translation>&amp;Anhängen</translation>
    </message>
    <message>
        <source>&amp;Insert</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>&amp;Load</source>
        <translation>&amp;Laden</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Cannot write %1</source>
        <translation>%1 kann nicht geschrieben werden</translation>
    </message>
</context>
<context>
    <name>ui::ResolutionDialog</name>
    <message>
        <source>29.97 frames per second (drop frame), %1 units per frame</source>
        <translation>29,97 Bilder pro Sekunde (Drop-Frame), %1 Einheiten pro Bild</translation>
    </message>
    <message>
        <source>%1 frames per second, %2 units per frame</source>
        <translation>%1 Bilder pro Sekunde, %2 Einheiten pro Bild</translation>
    </message>
    <message>
        <source>Change Resolution</source>
        <translation>Auflösung ändern</translation>
    </message>
    <message>
        <source>Resolution defines smallest usable note and pause length, it is given in  units per quarternote</source>
        <translation>Die Auflösung bestimmt die kleinste verwendbare Noten- und Pausenlänge; sie wird in Einheiten pro Viertelnote angegeben</translation>
    </message>
    <message>
        <source>Old resolution:</source>
        <translation>Alte Auflösung:</translation>
    </message>
    <message>
        <source>New resolution:</source>
        <translation>Neue Auflösung:</translation>
    </message>
</context>
<context>
    <name>ui::SetupDialog</name>
    <message>
        <source>Generate Setup Measure</source>
        <translation>Setup-Takt erzeugen</translation>
    </message>
    <message>
        <source>&amp;GM Reset</source>
        <translation>&amp;GM-Reset</translation>
    </message>
    <message>
        <source>&amp;XG Reset</source>
        <translation>&amp;XG-Reset</translation>
    </message>
    <message>
        <source>G&amp;S Reset</source>
        <translation>G&amp;S-Reset</translation>
    </message>
</context>
<context>
    <name>ui::SortTracksDialog</name>
    <message>
        <source>Sort Tracks</source>
        <translation>Spuren sortieren</translation>
    </message>
    <message>
        <source>Move &amp;Up</source>
        <translation>Nach &amp;oben</translation>
    </message>
    <message>
        <source>Move &amp;Down</source>
        <translation>Nach &amp;unten</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>ui::StretchDialog</name>
    <message>
        <source>Stretch note durations</source>
        <translation>Notendauern strecken</translation>
    </message>
    <message>
        <source>stretch note length by percentage (%)</source>
        <translation>Notenlänge prozentual strecken (%)</translation>
    </message>
    <message>
        <source>stretch note length by incrementation (+)</source>
        <translation>Notenlänge schrittweise strecken (+)</translation>
    </message>
    <message>
        <source>min. unit:</source>
        <translation>min. Einheit:</translation>
    </message>
    <message>
        <source>max. unit:</source>
        <translation>max. Einheit:</translation>
    </message>
    <message>
        <source>Channel:</source>
        <translation>Kanal:</translation>
    </message>
    <message>
        <source>Range:</source>
        <translation>Bereich:</translation>
    </message>
</context>
<context>
    <name>ui::TempoDialog</name>
    <message>
        <source>Tempo calculator (BPM)</source>
        <translation>Temporechner (BPM)</translation>
    </message>
    <message>
        <source>Click with rhythm or press space at every beat</source>
        <translation>Im Rhythmus klicken oder bei jedem Schlag die Leertaste drücken</translation>
    </message>
    <message>
        <source>Click at every beat</source>
        <translation>Bei jedem Schlag klicken</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Tempo can changes</source>
        <translation>Tempo kann sich ändern</translation>
    </message>
</context>
<context>
    <name>ui::TrackTitlesDialog</name>
    <message>
        <source>Edit Track Titles</source>
        <translation>Spurtitel bearbeiten</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Edit Title</source>
        <translation>Titel &amp;bearbeiten</translation>
    </message>
    <message>
        <source>&lt;no title&gt;</source>
        <translation>&lt;kein Titel&gt;</translation>
    </message>
    <message>
        <source>Enter a new track title:</source>
        <translation>Neuen Spurtitel eingeben:</translation>
    </message>
</context>
<context>
    <name>ui::TransposeDialog</name>
    <message>
        <source>Note shift (transpose)</source>
        <translation>Noten verschieben (transponieren)</translation>
    </message>
    <message>
        <source>all channels (1-16)</source>
        <translation>alle Kanäle (1-16)</translation>
    </message>
    <message>
        <source>all channels except drums  (1-9, 11-16)</source>
        <translation>alle Kanäle außer Schlagzeug  (1-9, 11-16)</translation>
    </message>
    <message>
        <source>Increment:</source>
        <translation>Schrittweite:</translation>
    </message>
    <message>
        <source>Channels:</source>
        <translation>Kanäle:</translation>
    </message>
</context>
<context>
    <name>ui::VolumeDialog</name>
    <message>
        <source>Change Volume or Note Velocities</source>
        <translation>Lautstärke oder Anschlagstärken ändern</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>Note Velocity</source>
        <translation>Anschlagstärke</translation>
    </message>
    <message>
        <source>Percentage:</source>
        <translation>Prozentsatz:</translation>
    </message>
    <message>
        <source>Channels:</source>
        <translation>Kanäle:</translation>
    </message>
</context>
</TS>
