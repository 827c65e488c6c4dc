/*
 * Lists the sequencer ports that can be written to and sends MIDI bytes to one of them. Both tasks
 * start from openSequencer, which silences the library's own messages and returns the cause of a
 * failure as text. Sending goes through a port created here and subscribed to the target: raw
 * bytes are encoded into sequencer events, and each event goes out at once to the subscriber.
 * Nothing is queued, so the timing is entirely that of the caller.
 */
#include "app/playback/alsa_ports.h"

#include <alsa/asoundlib.h>

#include <vector>

namespace playback {

namespace {

// A port needs both bits: one allows writing, the other allows a subscription, which is how
// AlsaPortOut reaches it.
constexpr unsigned kWanted = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
// Longer messages are split by the encoder, so its buffer is a working size only.
constexpr size_t kEncoderBuffer = 1024;

void quietErrors(const char*, int, const char*, int, const char*, ...) {}

snd_seq_t* openSequencer(const char* name, std::string& error) {
    quietSoundLibrary();
    snd_seq_t* seq = nullptr;
    const int result = snd_seq_open(&seq, name, SND_SEQ_OPEN_OUTPUT, 0);
    if (result < 0) {
        error = std::string("ALSA sequencer: cannot be opened: ") + snd_strerror(result);
        return nullptr;
    }
    return seq;
}

// Lets a unique_ptr close the connection, so each early return releases it.
struct SeqCloser {
    void operator()(snd_seq_t* seq) const { snd_seq_close(seq); }
};
using SeqHandle = std::unique_ptr<snd_seq_t, SeqCloser>;

// Adds the client's ports to the list. The info record lives on the stack through alloca and is
// gone on return, so the names are copied into strings.
void collectPorts(snd_seq_t* seq, snd_seq_client_info_t* client, std::vector<AlsaPort>& ports) {
    snd_seq_port_info_t* port;
    snd_seq_port_info_alloca(&port);
    const int clientId = snd_seq_client_info_get_client(client);
    snd_seq_port_info_set_client(port, clientId);
    // The query looks for the port after the given one, so -1 makes it begin with port 0.
    snd_seq_port_info_set_port(port, -1);
    while (snd_seq_query_next_port(seq, port) >= 0) {
        // Comparing with the whole mask matters: a test for nonzero would also accept a port with
        // only one of the two bits.
        if ((snd_seq_port_info_get_capability(port) & kWanted) != kWanted) continue;
        // Such a port asks not to be offered to other programs for connection.
        if (snd_seq_port_info_get_capability(port) & SND_SEQ_PORT_CAP_NO_EXPORT) continue;
        ports.push_back({clientId, snd_seq_port_info_get_port(port),
                         std::string(snd_seq_client_info_get_name(client)) + ":" +
                             snd_seq_port_info_get_name(port)});
    }
}

// Sends through a port of our own, subscribed to the chosen one.
class AlsaPortOut : public MidiOut {
public:
    // The encoder is null when open failed before making it. The connection is closed afterwards,
    // when seq_ is destroyed.
    ~AlsaPortOut() override {
        if (encoder_) snd_midi_event_free(encoder_);
    }

    // Must succeed before anything is sent. After a failure the object may hold a connection
    // without an encoder; its destructor releases whatever was made.
    bool open(int client, int port, const char* sequencer, std::string& error) {
        seq_.reset(openSequencer(sequencer, error));
        if (!seq_) return false;
        snd_seq_set_client_name(seq_.get(), "velutto");
        // The capabilities are the mirror image of kWanted: others read from this port, and the
        // target subscribes to it.
        ownPort_ = snd_seq_create_simple_port(
            seq_.get(), "velutto output", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (ownPort_ < 0) return fail("cannot create a port", ownPort_, error);
        if (const int result = snd_seq_connect_to(seq_.get(), ownPort_, client, port); result < 0)
            return fail("cannot connect to the port", result, error);
        if (const int result = snd_midi_event_new(kEncoderBuffer, &encoder_); result < 0)
            return fail("cannot create an encoder", result, error);
        snd_midi_event_no_status(encoder_, 1);
        return true;
    }

    void sendShort(std::span<const uint8_t> message) override { send(message); }
    void sendSysex(std::span<const uint8_t> message) override { send(message); }

private:
    static bool fail(const char* what, int result, std::string& error) {
        error = std::string("ALSA sequencer: ") + what + ": " + snd_strerror(result);
        return false;
    }

    void send(std::span<const uint8_t> message) {
        // Drops what an unfinished earlier message left behind. Running status is lost as well, so
        // each message must begin with its own status byte.
        snd_midi_event_reset_encode(encoder_);
        const auto* bytes = message.data();
        long left = long(message.size());
        while (left > 0) {
            snd_seq_event_t event;
            snd_seq_ev_clear(&event);
            // Takes bytes until an event is complete and returns how many it used. A system
            // exclusive message of 2500 bytes passes through the buffer of 1024 as three events of
            // 1024, 1024 and 452 bytes.
            const long used = snd_midi_event_encode(encoder_, bytes, left, &event);
            // Without progress the loop would never end, so the rest of the message is dropped.
            if (used <= 0) return;
            bytes += used;
            left -= used;
            // The bytes were taken but did not complete an event, so there is nothing to send yet.
            if (event.type == SND_SEQ_EVENT_NONE) continue;
            snd_seq_ev_set_source(&event, ownPort_);
            // Addresses whoever subscribed to the own port, which is the target connected in open.
            snd_seq_ev_set_subs(&event);
            snd_seq_ev_set_direct(&event);
            // Bypasses the library's output buffer, so no drain is needed. The data of a system
            // exclusive event lies in the encoder's buffer, so it has to leave before the next
            // encode call.
            snd_seq_event_output_direct(seq_.get(), &event);
        }
    }

    SeqHandle seq_;
    snd_midi_event_t* encoder_ = nullptr;
    int ownPort_ = -1;
};

}  // namespace

void quietSoundLibrary() {
    snd_lib_error_set_handler(quietErrors);
}

AlsaPortList listAlsaPorts(const char* sequencer) {
    AlsaPortList list;
    SeqHandle seq(openSequencer(sequencer, list.problem));
    if (!seq) return list;
    snd_seq_client_info_t* client;
    snd_seq_client_info_alloca(&client);
    // As with the ports, -1 starts the search before the first client.
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq.get(), client) >= 0) {
        if (snd_seq_client_info_get_client(client) == SND_SEQ_CLIENT_SYSTEM) continue;
        collectPorts(seq.get(), client, list.ports);
    }
    return list;
}

std::unique_ptr<MidiOut> openAlsaPort(int client, int port, std::string& error,
                                      const char* sequencer) {
    auto out = std::make_unique<AlsaPortOut>();
    if (!out->open(client, port, sequencer, error)) return nullptr;
    return out;
}

}  // namespace playback
