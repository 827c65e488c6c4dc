/*
 * Owns the open documents and carries out what commands ask of them, telling the host about each
 * change it has to show. A document enters the list before the host hears of it and leaves only
 * after the host was told of its closing, so the host is handed a live object both times. The
 * settings are read from the profile, changed while the program runs and written back, and the
 * chosen text encoding is passed to each document as it is made.
 */
#include "app/core/workspace.h"

#include <algorithm>

#include "app/core/format.h"
#include "app/core/messages.h"
#include "app/core/profile.h"
#include "app/core/text_language.h"

namespace app {

namespace {
constexpr const char* kTextEncodingKey = "TextEncoding";
constexpr const char* kAutomaticEncoding = "Automatic";
}  // namespace

Workspace::Workspace(CommandHost& host, Playback& playback) : host_(host), playback_(playback) {}

Workspace::~Workspace() = default;

Document* Workspace::open(const std::string& path) {
    auto document = std::make_unique<Document>();
    document->chooseTextEncoding(settings.textEncoding);
    // On failure the document dies with the local pointer; neither the list nor the host has seen
    // it.
    if (!document->open(path)) return nullptr;
    documents_.push_back(std::move(document));
    // The list holds pointers, so this reference stays valid when the vector grows.
    Document& opened = *documents_.back();
    host_.documentOpened(opened);
    return &opened;
}

Document* Workspace::openNew() {
    documents_.push_back(std::make_unique<Document>());
    documents_.back()->chooseTextEncoding(settings.textEncoding);
    Document& created = *documents_.back();
    host_.documentOpened(created);
    return &created;
}

Document* Workspace::openOutput(const std::string& path) {
    Document* document = open(path);
    // The host already heard of the document inside open, before this mark is set.
    if (document) document->setModified(true);
    return document;
}

// The order matters: playback ends before the file may be deleted, and the host is told while the
// document still exists. The last line destroys it, so the caller's reference is dead afterwards.
void Workspace::close(Document& document) {
    playback_.stopIfPlaying(document.path());
    document.discardFileIfModified();
    host_.documentClosed(document);
    std::erase_if(documents_, [&](const auto& d) { return d.get() == &document; });
}

void Workspace::checkModifiedOutside(Document& document) {
    // If the message or the reload leads back here, the inner call returns at once. The flag is
    // shared by all documents, so a check of another one is skipped too.
    if (checking_) return;
    checking_ = true;
    if (document.changedOnDisk()) {
        host_.message(formatInUserLanguage(text::kModifiedOutside, document.path().c_str()));
        document.open(document.path());
    }
    checking_ = false;
}

bool Workspace::save(Document& document, const std::string& path) {
    if (document.save(path)) return true;
    host_.warning(text::kOperationFailed);
    return false;
}

void Workspace::useTextEncoding(const TextEncoding* encoding) {
    settings.textEncoding = encoding;
    for (const auto& document : documents_) document->chooseTextEncoding(encoding);
    host_.redrawAllViews();
}

void Workspace::loadSettings() {
    const Profile profile = userProfile();
    const int mode = profile.getInt("Settings", "MidiMode", int(settings.midiMode));
    // A number outside the range would make an enum value without a meaning, so the mode set
    // before is kept.
    if (mode >= 0 && mode <= 2) settings.midiMode = MidiMode(mode);
    settings.midiDevice = profile.getInt("Settings", "MidiDevice", settings.midiDevice);
    settings.textEncoding = findTextEncoding(profile.getString("Settings", kTextEncodingKey, ""));
    settings.pianoRoll = profile.getInt("Settings", "PianoRoll", settings.pianoRoll) != 0;
    // A negative height becomes 0, the value for a height the user has not chosen.
    settings.pianoRollHeight =
        std::max(0, profile.getInt("Settings", "PianoRollHeight", settings.pianoRollHeight));
}

void Workspace::saveSettings() const {
    Profile profile = userProfile();
    profile.setInt("Settings", "MidiMode", int(settings.midiMode));
    profile.setInt("Settings", "MidiDevice", settings.midiDevice);
    // Null has no name to write, so the automatic choice is stored as a word of its own.
    profile.setString("Settings", kTextEncodingKey,
                      settings.textEncoding ? settings.textEncoding->name : kAutomaticEncoding);
    profile.setInt("Settings", "PianoRoll", settings.pianoRoll);
    profile.setInt("Settings", "PianoRollHeight", settings.pianoRollHeight);
    profile.save();
}

}  // namespace app
