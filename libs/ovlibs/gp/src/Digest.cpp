#include "OV/GP/Digest.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace OV::GP {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

const EVP_MD* digestDescription(int32_t kind) {
    switch (kind) {
    case kDigestMD5:
        return EVP_md5();
    case kDigestSHA1:
        return EVP_sha1();
    case kDigestSHA256:
        return EVP_sha256();
    default:
        return nullptr;
    }
}

void appendHex(std::string& target, uint8_t byte) {
    target += kHexDigits[byte >> 4];
    target += kHexDigits[byte & 0x0F];
}

struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

} // namespace

std::vector<uint8_t> digest(const void* data, size_t size, int32_t kind) {
    const EVP_MD* description = digestDescription(kind);
    if (description == nullptr)
        return {};
    if (data == nullptr)
        size = 0;
    const std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    unsigned char buffer[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!context || EVP_DigestInit_ex(context.get(), description, nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), data, size) != 1 || EVP_DigestFinal_ex(context.get(), buffer, &length) != 1)
        return {};
    return std::vector<uint8_t>(buffer, buffer + length);
}

std::string digestHex(std::string_view text, int32_t kind) {
    std::string hex;
    for (uint8_t byte : digest(text.data(), text.size(), kind))
        appendHex(hex, byte);
    return hex;
}

Uuid randomUuid() {
    boost::uuids::random_generator generator;
    const boost::uuids::uuid generated = generator();
    Uuid bytes;
    std::copy(generated.begin(), generated.end(), bytes.begin());
    return bytes;
}

std::string uuidToString(const Uuid& bytes) {
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        appendHex(text, bytes[i]);
        if (i == 3 || i == 5 || i == 7 || i == 9)
            text += '-';
    }
    return text;
}

} // namespace OV::GP
