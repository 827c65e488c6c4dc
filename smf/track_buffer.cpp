#include "smf/track_buffer.h"

#include <cstdlib>
#include <new>

namespace {

// The track follows a header of its own, which the writer needs to complete.
constexpr size_t kHeaderSize = 14;

// The deltas of a buffer are sums of the song's; a pause the song's writer
// would have let pass without a word is no pause to speak of here. A write
// that fails, for want of memory, spoils the track, which then is not
// finished: its owner writes it another way.
class QuietWriter : public MidiWriter {
public:
    explicit QuietWriter(FILE* stream) : MidiWriter(stream) {}
    void largePause(uint32_t) override {}
    void error(const char*) override { failed = true; }
    bool failed = false;
};

}  // namespace

TrackBuffer::TrackBuffer() {
    stream_ = ::open_memstream(&bytes_, &byteCount_);
    startWriting();
}

TrackBuffer::TrackBuffer(size_t most)
    // The stream ends what it holds with a zero.
    : reserved_(std::make_unique<ReservedMemory>(most + kHeaderSize + 1)) {
    stream_ = reserved_->openWriting();
    startWriting();
}

void TrackBuffer::startWriting() {
    if (!stream_) return;
    writer_.reset(new (std::nothrow) QuietWriter(stream_));
    if (!writer_ || !writer_->isOpen()) {
        writer_.reset();
        return;
    }
    writer_->header(0, 1, 0);
    writer_->startTrack();
}

TrackBuffer::~TrackBuffer() {
    writer_.reset();
    if (stream_) std::fclose(stream_);
    std::free(bytes_);
}

void TrackBuffer::finish(uint32_t tick) {
    if (!writer_) return;
    at(tick);
    writer_->endTrack();
    const uint64_t size = uint64_t(writer_->fileSize());
    writer_->close();  // completes the file in the stream
    const bool failed = static_cast<QuietWriter&>(*writer_).failed;
    writer_.reset();
    // A memory stream tells as its size where it stands: the writer went
    // back to fill in lengths.
    const bool whole = std::fseek(stream_, long(size), SEEK_SET) == 0 && std::fflush(stream_) == 0;
    const bool arrived = reserved_ ? size < reserved_->size() : byteCount_ == size;
    chunkSize_ = whole && !failed && arrived && size > kHeaderSize ? size - kHeaderSize : 0;
}

std::span<const uint8_t> TrackBuffer::chunk() const {
    const auto* bytes = reserved_ ? reserved_->data() : reinterpret_cast<const uint8_t*>(bytes_);
    if (writer_ || !bytes || chunkSize_ == 0) return {};
    return {bytes + kHeaderSize, size_t(chunkSize_)};
}
