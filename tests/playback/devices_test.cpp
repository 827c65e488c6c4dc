/*
 * Checks how playback devices are listed, opened and looked up, using a sequencer name, soundfont
 * path and audio driver that do not exist to bring about the failures. The tests read two results
 * side by side: the list of what was found and the problem texts for what was not. Tests that
 * depend on the machine's own sequencer, synthesizer or sound output skip when it is not in the
 * state they need. The last test builds its list by hand and touches no device.
 */
#include "app/playback/devices.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/playback/alsa_ports.h"
#include "tests/support/audio_sink.h"

namespace {

constexpr const char* kNoSuchSequencer = "velutto_no_such_sequencer";

TEST(AlsaPorts, ASequencerThatCannotBeOpenedGivesNoPortsAndSaysWhy) {
    const playback::AlsaPortList list = playback::listAlsaPorts(kNoSuchSequencer);
    EXPECT_TRUE(list.ports.empty());
    // Searching backwards from position 0 can match at position 0 alone, so this is a test for how
    // the text starts. What follows the prefix is not compared but printed on failure.
    EXPECT_EQ(list.problem.rfind("ALSA sequencer: ", 0), 0u) << list.problem;
    std::string error;
    EXPECT_EQ(playback::openAlsaPort(128, 0, error, kNoSuchSequencer), nullptr);
    EXPECT_EQ(error.rfind("ALSA sequencer: ", 0), 0u) << error;
}

TEST(AlsaPorts, WithoutTheSequencerDeviceTheDefaultSequencerIsReportedMissing) {
    // F_OK asks whether the device file exists, not whether it may be opened.
    if (::access("/dev/snd/seq", F_OK) == 0) GTEST_SKIP() << "this machine has a sequencer";
    const playback::AlsaPortList list = playback::listAlsaPorts();
    EXPECT_TRUE(list.ports.empty());
    EXPECT_NE(list.problem, "");
}

TEST(AlsaPorts, ListedPortsAcceptEventsAndNoneIsTheSystemClients) {
    const playback::AlsaPortList list = playback::listAlsaPorts();
    // A machine with a sequencer but no ports passes, since the loop then has nothing to check.
    if (!list.problem.empty()) GTEST_SKIP() << list.problem;
    for (const playback::AlsaPort& port : list.ports) {
        // Client 0 is ALSA's own system client, whose ports announce changes and time and play
        // nothing.
        EXPECT_NE(port.client, 0) << port.name;
        EXPECT_NE(port.name.find(':'), std::string::npos) << port.name;
    }
}

TEST(Devices, TheSynthesizerComesFirstAndEachMissingKindIsExplained) {
    if (const std::string problem = useTestAudioServer(); !problem.empty()) GTEST_SKIP() << problem;
    if (const std::string problem = playback::synthesizerProblem({}); !problem.empty())
        GTEST_SKIP() << problem;
    if (const std::string problem = playback::audioOutputProblem({}); !problem.empty())
        GTEST_SKIP() << problem;
    playback::DeviceSources sources;
    sources.sequencer = kNoSuchSequencer;
    const playback::DeviceList list = playback::listDevices(sources);
    // ASSERT, not EXPECT, because the next lines index the first element.
    ASSERT_EQ(list.devices.size(), 1u);
    EXPECT_EQ(list.devices[0].kind, playback::MidiDevice::Kind::Synthesizer);
    EXPECT_EQ(list.devices[0].name, playback::kSynthesizerName);
    ASSERT_EQ(list.problems.size(), 1u);
    EXPECT_EQ(list.problems.front().rfind("ALSA sequencer: ", 0), 0u);
}

TEST(Devices, NoSynthesizerAndNoSequencerGiveAnEmptyListThatSaysSo) {
    playback::DeviceSources sources;
    sources.synth.soundfont = "/nonexistent/font.sf2";
    sources.sequencer = kNoSuchSequencer;
    const playback::DeviceList list = playback::listDevices(sources);
    EXPECT_TRUE(list.devices.empty());
    // One problem for the synthesizer, one for the sequencer, and the closing kNoDevices make
    // three.
    ASSERT_EQ(list.problems.size(), 3u);
    EXPECT_EQ(list.problems.back(), playback::kNoDevices);
}

TEST(Devices, ASynthesizerWhoseSoundCannotBeHeardIsNotListedAndTheListSaysWhy) {
    if (const std::string problem = playback::synthesizerProblem({}); !problem.empty())
        GTEST_SKIP() << problem;
    playback::DeviceSources sources;
    sources.synth.audioDriver = "velutto-no-such-driver";
    sources.sequencer = kNoSuchSequencer;
    const playback::DeviceList list = playback::listDevices(sources);
    EXPECT_TRUE(list.devices.empty());
    ASSERT_EQ(list.problems.size(), 3u);
    EXPECT_NE(list.problems[0].find("velutto-no-such-driver"), std::string::npos)
        << list.problems[0];
    EXPECT_EQ(list.problems.back(), playback::kNoDevices);
}

TEST(Devices, AStoredDeviceIsFoundByItsNameBeforeItsNumber) {
    playback::DeviceList list;
    // Numbers in the cases are positions in this list, 0 to 2, not the ALSA numbers 24 and 20.
    list.devices = {{playback::MidiDevice::Kind::Synthesizer, "Software synthesizer"},
                    {playback::MidiDevice::Kind::SequencerPort, "Piano:in", 24, 0},
                    {playback::MidiDevice::Kind::SequencerPort, "Organ:in", 20, 0}};
    struct Case {
        int number;
        const char* name;
        // Expected position, or -1 for no device. With {1, "Organ:in"} position 1 holds the piano,
        // yet the name leads to 2; with {5, "Gone:port"} the name is unknown and 5 lies past the
        // last position, 2.
        int found;
    } const cases[] = {
        {1, "Organ:in", 2},    // renumbered: the name wins
        {2, "Organ:in", 2},    // where it was
        {1, "Gone:port", 1},   // the name is gone: the number stands
        {1, "", 1},            // stored without a name
        {5, "Gone:port", -1},  // neither
        {-1, "", -1},          // nothing was chosen
    };
    for (const Case& c : cases)
        EXPECT_EQ(playback::findDevice(list, c.number, c.name), c.found)
            << c.number << " " << c.name;
}

}  // namespace
