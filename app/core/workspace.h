// The open documents of the program and what they share: the settings, the
// playback and the window program's host. Commands run against it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/command_host.h"
#include "app/core/document.h"
#include "app/core/info_text.h"
#include "app/core/playback.h"
#include "text/sqbuild.h"
#include "transforms/sqsilence.h"

namespace app {

struct Settings {
    MidiMode midiMode = MidiMode::None;
    int midiDevice = 0;
    bool verbose = false;                        // verbose track information
    const TextEncoding* textEncoding = nullptr;  // of all documents; null: each decides
    bool pianoRoll = true;                       // the piano roll below the information text
    int pianoRollHeight = 0;                     // its height in pixels; 0 until the user moved it
    std::vector<std::string> medleySongs;        // of the last Medley dialog
};

// The mute tool's direct entry: source, destination, method 0..3, flags of
// tracks 1..255 by number and of channels 0..15; status 0 on success.
using MuteEntry = std::function<int(const char* source, const char* destination, int method,
                                    const bool* tracks, const bool* channels)>;

class Workspace {
public:
    Workspace(CommandHost& host, Playback& playback);
    ~Workspace();

    // Opens the file as a new document; null when it cannot be opened.
    Document* open(const std::string& path);
    // A new empty document (Ctrl+N): no file, "Not a valid midi file".
    Document* openNew();
    // A tool's output: opened and marked modified, so closing it unsaved
    // deletes it.
    Document* openOutput(const std::string& path);
    // Stops its playback, deletes an unsaved output, forgets the document.
    void close(Document& document);
    // Reloads the document when its file changed outside; reentry-safe.
    void checkModifiedOutside(Document& document);
    // Save and Save As; the operation-failed message when the move failed.
    bool save(Document& document, const std::string& path);

    // Shows the texts of every document in the encoding (null: the one each
    // decided from its texts), now and for the documents opened later.
    void useTextEncoding(const TextEncoding* encoding);

    // MIDI mode, device and text encoding from the profile at start, back at exit.
    void loadSettings();
    void saveSettings() const;

    const std::vector<std::unique_ptr<Document>>& documents() const { return documents_; }
    CommandHost& host() { return host_; }
    Playback& playback() { return playback_; }
    const Playback& playback() const { return playback_; }
    Settings settings;
    MuteEntry mute = sqsilence::sqsilence;
    // The text compiler's first error line of its last run, for the message
    // of a failed "back to MIDI".
    std::function<std::string()> textCompilerError = [] { return sqbuild::firstError(); };
    // Writes the track information listing for the information text.
    TrackListing trackListing = writeTrackListing;

private:
    CommandHost& host_;
    Playback& playback_;
    std::vector<std::unique_ptr<Document>> documents_;
    bool checking_ = false;
};

}  // namespace app
