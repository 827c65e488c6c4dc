/*
 * Joins the synthesizer and the sequencer's ports into one numbered list and opens an entry of it.
 * Each kind is examined on its own, so a missing one leaves a reason in problems without hiding
 * the other. An entry carries its kind and port address, from which openDevice picks the matching
 * opener.
 */
#include "app/playback/devices.h"

#include "app/playback/alsa_ports.h"

namespace playback {

DeviceSources sourcesFromProfile(const app::Profile& profile) {
    DeviceSources sources;
    sources.synth.audioDriver = profile.getString("Settings", "AudioDriver", "");
    return sources;
}

DeviceList listDevices(const DeviceSources& sources) {
    quietSoundLibrary();
    DeviceList list;
    std::string problem = synthesizerProblem(sources.synth);
    // The second check runs only when the first found nothing, so the synthesizer adds at most one
    // reason.
    if (problem.empty()) problem = audioOutputProblem(sources.synth);
    if (problem.empty())
        list.devices.push_back({MidiDevice::Kind::Synthesizer, kSynthesizerName});
    else
        list.problems.push_back(std::move(problem));

    AlsaPortList ports = listAlsaPorts(sources.sequencer);
    if (!ports.problem.empty()) list.problems.push_back(ports.problem);
    for (AlsaPort& port : ports.ports)
        list.devices.push_back(
            {MidiDevice::Kind::SequencerPort, std::move(port.name), port.client, port.port});

    if (list.devices.empty()) list.problems.push_back(kNoDevices);
    return list;
}

// With a stored number 1 and a name now at index 2, the result is 2; if the name is gone, it is 1
// as long as the list has two devices. Of equal names the first wins.
int findDevice(const DeviceList& list, int number, const std::string& name) {
    const int count = int(list.devices.size());
    if (!name.empty())
        for (int index = 0; index < count; ++index)
            if (list.devices[size_t(index)].name == name) return index;
    return number >= 0 && number < count ? number : -1;
}

std::unique_ptr<MidiOut> openDevice(const MidiDevice& device, const DeviceSources& sources,
                                    std::string& error) {
    quietSoundLibrary();
    if (device.kind == MidiDevice::Kind::Synthesizer) return openSynthesizer(sources.synth, error);
    return openAlsaPort(device.client, device.port, error, sources.sequencer);
}

}  // namespace playback
