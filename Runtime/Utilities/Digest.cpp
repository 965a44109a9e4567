#include "Runtime/Utilities/Digest.h"

#include <cstring>
#include <openssl/evp.h>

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
