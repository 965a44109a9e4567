#include "Runtime/Utilities/Digest.h"

#include <cstdio>
#include <cstring>
#include <openssl/evp.h>

std::string ComputeSHA1Hex(const void* data, size_t length)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    const bool ok = context != nullptr && EVP_DigestInit_ex(context, EVP_sha1(), nullptr) == 1 &&
        EVP_DigestUpdate(context, data, length) == 1 && EVP_DigestFinal_ex(context, digest, &digestLength) == 1;
    EVP_MD_CTX_free(context);
    if (!ok || digestLength != 20)
        return std::string(40, '0');
    char text[41];
    for (int i = 0; i < 20; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", digest[i]);
    return std::string(text, 40);
}

int ComputeMD5(const void* data, size_t length, unsigned char output[16])
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    const bool ok = context != nullptr && EVP_DigestInit_ex(context, EVP_md5(), nullptr) == 1 &&
        EVP_DigestUpdate(context, data, length) == 1 && EVP_DigestFinal_ex(context, digest, &digestLength) == 1;
    EVP_MD_CTX_free(context);
    if (ok && digestLength == 16)
        std::memcpy(output, digest, 16);
    else
        std::memset(output, 0, 16);
    return 1;
}
