/*
 * Finds a picture for a toolbar command: the piano roll has its own drawn icon, other commands
 * take one from the desktop's icon theme, and those without one get a blue tile with a short text.
 * commandIcon() makes this choice and buttonFace() supplies the text. useDesktopIcons() should run
 * before the icons are fetched, since they are looked up in the theme and search paths set at that
 * moment.
 */
#include "app/ui/toolbar_icons.h"

#include <QPainter>
#include <QPixmap>
#include <map>

#include "app/core/command_help.h"
#include "app/ui/piano_roll_painter.h"

namespace ui {

namespace {

using Id = app::CommandId;

// The symbolic variant first: the themes draw their older full-colour
// variants of several of these in pale grey, which reads as disabled.
QIcon themeIcon(Id id) {
    // Built once, on the first call. A command that is not listed gets an empty icon, which makes
    // commandIcon() draw a tile.
    static const std::map<Id, const char*> names = {
        {Id::Open, "document-open"},
        {Id::SaveAs, "document-save-as"},
        {Id::CopyInformation, "edit-copy"},
        {Id::Edit, "document-edit"},
        {Id::Play, "media-playback-start"},
        {Id::PlayWithDefaultPlayer, "send-to"},
        {Id::About, "help-about"},
        {Id::Repair, "tools-check-spelling"},
        {Id::Medley, "list-add"},
        {Id::Compress, "zoom-out"},
        {Id::TextConversion, "format-text-plaintext"},
        {Id::KaraokeToMidi, "media-view-subtitles"},
        {Id::MidiToKaraoke, "insert-text"},
        {Id::RiffToMidi, "document-revert"},
        {Id::Polyphony, "view-grid"},
        {Id::Copyright, "document-properties"},
        {Id::TrackTitles, "format-text-bold"},
        {Id::TempoCalculator, "appointment-new"},
        {Id::InitializeDevice, "system-reboot"},
        {Id::Fade, "audio-volume-low"},
        {Id::Volume, "audio-volume-high"},
        {Id::Mute, "audio-volume-muted"},
        {Id::Controllers, "view-more-horizontal"},
        {Id::Resolution, "zoom-in"},
        {Id::TrimEnd, "go-last"},
        {Id::Cut, "edit-cut"},
        {Id::SortTracks, "view-sort-ascending"},
        {Id::Transpose, "go-up"},
        {Id::MapChannels, "go-jump"},
        {Id::SplitDrums, "view-app-grid"},
        {Id::SplitPrograms, "view-list-bullet"},
        {Id::ReplaceNotes, "edit-find-replace"},
        {Id::Stretch, "object-flip-horizontal"},
        {Id::CountIn, "media-skip-backward"},
        {Id::SetupMeasure, "document-page-setup"},
    };
    const auto name = names.find(id);
    if (name == names.end()) return {};
    // Each name is tested before use, so a theme without the symbolic variant still gives its
    // plain one: "document-open-symbolic" first, then "document-open".
    for (const QString& candidate : {QString(name->second) + "-symbolic", QString(name->second)})
        if (QIcon::hasThemeIcon(candidate)) return QIcon::fromTheme(candidate);
    return {};
}

// Takes the first letter or digit of each word until there are two, so "Split Drums" gives SD. A
// word with neither, such as a lone dash, is passed over.
QString initials(const char* tip) {
    QString letters;
    for (const QString& word : QString(tip ? tip : "?").split(' ', Qt::SkipEmptyParts))
        for (const QChar ch : word)
            if (ch.isLetterOrNumber() && letters.size() < 2) {
                letters += ch;
                break;
            }
    return letters;
}

QIcon faceIcon(const QString& text) {
    QPixmap face(32, 32);
    face.fill(Qt::transparent);
    QPainter painter(&face);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x3b, 0x6e, 0xa5));
    painter.setPen(Qt::NoPen);
    // The margin of 2 pixels on each side leaves a tile of 28 by 28.
    painter.drawRoundedRect(face.rect().adjusted(2, 2, -2, -2), 6, 6);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    // Longer texts get a smaller font to fit the tile: three characters 11 pixels, two such as
    // "GM" 13, a single one 17.
    font.setPixelSize(text.size() > 2 ? 11 : text.size() > 1 ? 13 : 17);
    painter.setFont(font);
    painter.drawText(face.rect(), Qt::AlignCenter, text);
    return QIcon(face);
}

}  // namespace

void useDesktopIcons() {
    QStringList paths = QIcon::themeSearchPaths();
    // The fallback is the default of the XDG base directory specification and applies only when
    // the variable is not set.
    const QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    for (const QString& dir : dataDirs.split(':', Qt::SkipEmptyParts))
        if (!paths.contains(dir + "/icons")) paths << dir + "/icons";
    QIcon::setThemeSearchPaths(paths);
    // hicolor is the common fallback theme and holds few action icons, so it counts as no theme
    // chosen. Another theme set by the desktop is kept.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == "hicolor")
        QIcon::setThemeName("Adwaita");
}

QString buttonFace(Id id) {
    // The tool tips "GM Reset" and "GS Reset" both begin with "G" and "R",
    // and "Format 1 -> 0" would read as F1.
    static const std::map<Id, const char*> faces = {
        {Id::ToFormat0, "1\u21920"}, {Id::ToFormat1, "0\u21921"}, {Id::ResetGm, "GM"},
        {Id::ResetGs, "GS"},         {Id::ResetXg, "XG"},
    };
    const auto face = faces.find(id);
    return face != faces.end() ? QString::fromUtf8(face->second) : initials(app::toolTip(id));
}

QIcon commandIcon(Id id) {
    if (id == Id::PianoRoll) return pianoRollIcon();
    const QIcon themed = themeIcon(id);
    return themed.isNull() ? faceIcon(buttonFace(id)) : themed;
}

}  // namespace ui
