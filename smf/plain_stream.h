// Big-endian numbers, variable-length quantities and chunks written straight
// to a C stream, without a window.
#pragma once

#include <cstdint>
#include <cstdio>

// Chunks cannot nest: one remembered position serves the whole program.
void beginChunk(FILE* stream, const char* id);
void endChunk(FILE* stream);

void writeByteTo(FILE* stream, int b);
void writeBE16(FILE* stream, uint32_t v);
void writeBE24(FILE* stream, uint32_t v);
void writeBE32(FILE* stream, uint32_t v);
void writeVarLenTo(FILE* stream, uint32_t v);

uint32_t readBE16(FILE* stream);
uint32_t readBE32(FILE* stream);
uint32_t readVarLenFrom(FILE* stream);
bool readHeaderChunk(FILE* stream, uint32_t& format, uint32_t& tracks, uint32_t& division);
