/*
 * Writes and reads big-endian numbers at the stream's current position, the wider writers built
 * from the narrower ones down to writeByteTo. A fixed-size read that meets the end of the file
 * gives 0, the same as a stored 0. Chunks are written with a placeholder length that endChunk
 * replaces, so their stream must be seekable.
 */
#include "smf/plain_stream.h"

#include <cstring>

#include "smf/varlen.h"

long beginChunk(FILE* stream, const char* id) {
    std::fwrite(id, 1, 4, stream);
    writeBE32(stream, 0);
    return std::ftell(stream);
}

// The length field is the four bytes before dataStart: with dataStart 22 and the position at 30, 8
// is written at offset 18. The position then returns to 30, so that writing goes on behind the
// chunk.
void endChunk(FILE* stream, long dataStart) {
    const long here = std::ftell(stream);
    std::fseek(stream, dataStart - 4, SEEK_SET);
    writeBE32(stream, uint32_t(here - dataStart));
    std::fseek(stream, here, SEEK_SET);
}

void writeByteTo(FILE* stream, int b) {
    std::fputc(b & 0xFF, stream);
}

void writeBE16(FILE* stream, uint32_t v) {
    writeByteTo(stream, int(v >> 8));
    writeByteTo(stream, int(v));
}

void writeBE24(FILE* stream, uint32_t v) {
    writeByteTo(stream, int(v >> 16));
    writeBE16(stream, v);
}

void writeBE32(FILE* stream, uint32_t v) {
    writeBE16(stream, v >> 16);
    writeBE16(stream, v);
}

void writeVarLenTo(FILE* stream, uint32_t v) {
    uint8_t bytes[kMaxVarLenBytes];
    std::fwrite(bytes, 1, encodeVarLen(v, bytes), stream);
}

uint32_t readBE16(FILE* stream) {
    uint8_t b[2];
    if (std::fread(b, 1, 2, stream) != 2) return 0;
    return uint32_t(b[0]) << 8 | b[1];
}

uint32_t readBE32(FILE* stream) {
    uint8_t b[4];
    if (std::fread(b, 1, 4, stream) != 4) return 0;
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

uint32_t readVarLenFrom(FILE* stream) {
    VarLen quantity;
    while (quantity.needsMore()) {
        const int c = std::fgetc(stream);
        if (c == EOF) break;  // the end of the file ends the quantity too
        quantity.take(uint8_t(c));
    }
    return quantity.value;
}

// The three results are left untouched when the identifier does not match.
bool readHeaderChunk(FILE* stream, uint32_t& format, uint32_t& tracks, uint32_t& division) {
    char id[4];
    std::fseek(stream, 0, SEEK_SET);
    if (std::fread(id, 1, 4, stream) != 4 || std::memcmp(id, "MThd", 4) != 0) return false;
    const uint32_t length = readBE32(stream);
    format = readBE16(stream);
    tracks = readBE16(stream);
    division = readBE16(stream);
    // Extra header bytes are skipped by the stored length: 8 leads to offset 16, where the next
    // chunk starts.
    std::fseek(stream, long(8 + length), SEEK_SET);
    return true;
}
