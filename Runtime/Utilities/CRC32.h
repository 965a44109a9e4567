#pragma once
// The standard CRC-32 (reflected polynomial 0xEDB88320, as zlib's crc32) of names and paths, from one
// constant byte table.
//
// Running form: a state starts at kCRC32Start, takes bytes with CRC32Update and gives the hash as
// CRC32Finish(state). Path and field names join with "/" and "." before every name but the first.

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kCRC32Start = 0xFFFFFFFFu;

// The byte table is constant: this returns at once. Kept for the start-up code that asks for it.
void InitializeCRC32Table();
const uint32_t* GetCRC32Table();

uint32_t CRC32Update(uint32_t state, const void* data, size_t size);
uint32_t CRC32Update(uint32_t state, const char* text);
inline uint32_t CRC32Finish(uint32_t state) { return ~state; }

// "/" before the name unless the state is still kCRC32Start.
uint32_t CRC32AppendPathName(uint32_t state, const char* name);
// "." before the name unless the state is still kCRC32Start.
uint32_t CRC32AppendFieldName(uint32_t state, const char* name);

uint32_t ComputeCRC32(const void* data, size_t size);
// The NUL-terminated text's bytes.
uint32_t ComputeCRC32(const char* text);
