#pragma once
// Message digests, from OpenSSL's libcrypto.

#include <cstddef>
#include <string>

// The SHA-1 digest of the bytes as 40 lower-case hexadecimal digits.
std::string ComputeSHA1Hex(const void* data, size_t length);

// The MD5 digest of the bytes into 16 bytes of output; returns 1.
int ComputeMD5(const void* data, size_t length, unsigned char output[16]);
