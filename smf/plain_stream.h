// Big-endian numbers, variable-length quantities and chunks written straight
// to a C stream, without a window.
#pragma once

#include <cstdint>
#include <cstdio>

// A chunk's identifier and a length of 0; returns the offset behind the
// length field, which its writer keeps until endChunk fills the length in.
long beginChunk(FILE* stream, const char* id);
void endChunk(FILE* stream, long dataStart);

void writeByteTo(FILE* stream, int b);
void writeBE16(FILE* stream, uint32_t v);
void writeBE24(FILE* stream, uint32_t v);
void writeBE32(FILE* stream, uint32_t v);
void writeVarLenTo(FILE* stream, uint32_t v);

uint32_t readBE16(FILE* stream);
uint32_t readBE32(FILE* stream);
uint32_t readVarLenFrom(FILE* stream);
bool readHeaderChunk(FILE* stream, uint32_t& format, uint32_t& tracks, uint32_t& division);
