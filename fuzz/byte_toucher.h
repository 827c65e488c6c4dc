// A reader that reads every byte any callback is handed, so that a pointer
// outside the buffer or a wrong length shows up under AddressSanitizer.
#pragma once

#include <cstdio>

#include "smf/midi_reader.h"

template <class Reader>
class ByteToucher : public Reader {
public:
    using Reader::Reader;
    unsigned sum = 0;

    void error(const char*) override { this->setAbort(); }
    void warning(const char*) override {}
    void rawEvent(int status, uint32_t length, const uint8_t* data) override {
        touch(length, data);
        sum += unsigned(status);
    }
    void metaEvent(int type, uint32_t length, const uint8_t* data) override {
        touch(length, data);
        sum += unsigned(type);
    }
    void textEvent(int, uint32_t length, const char* kind, const uint8_t* data) override {
        touch(length, data);
        if (kind) sum += unsigned(kind[0]);
    }
    void sysex(uint32_t length, const uint8_t* data) override { touch(length, data); }
    void rawEventInFile(int, FILE* stream, int32_t offset, uint32_t length) override {
        touchFile(stream, offset, length);
    }
    void metaInFile(int, FILE* stream, int32_t offset, uint32_t length) override {
        touchFile(stream, offset, length);
    }
    void sysexInFile(FILE* stream, int32_t offset, uint32_t length) override {
        touchFile(stream, offset, length);
    }

private:
    void touch(uint32_t length, const uint8_t* data) {
        for (uint32_t i = 0; i < length; ++i) sum += data[i];
    }
    void touchFile(FILE* stream, int32_t offset, uint32_t length) {
        // A body handed over in the file must lie inside it.
        if (offset < 0 || int64_t(offset) + length > this->fileSize()) __builtin_trap();
        (void)stream;
    }
};
