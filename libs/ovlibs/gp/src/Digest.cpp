/*
 * Computes MD5, SHA-1 and SHA-256 digests with OpenSSL's libcrypto, whose functions are looked up
 * by name at run time, and makes random UUIDs. A digest request picks its algorithm from a table
 * of function pointers filled once, runs one context through init, update and final, and returns
 * the raw bytes; the hex form wraps that same path. An empty result means failure, because even
 * empty input has a digest.
 */
#include "OV/GP/Digest.h"

#include "platform/library/SharedLibrary.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>
#include <openssl/evp.h>
#include <openssl/opensslv.h>

#include <algorithm>
#include <memory>

namespace OV::GP {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Two steps are needed because # does not expand its argument: the outer macro first turns
// OPENSSL_VERSION_MAJOR into its number, say 3, and the inner one makes "3" of it, giving
// "libcrypto.so.3".
#define OV_DIGEST_STRINGIFY(x) #x
#define OV_DIGEST_TEXT(x) OV_DIGEST_STRINGIFY(x)
// The digest library of the version the build compiled against, loaded at the first digest: most programs never
// take one, and loading it at every start costs its relocation and 1.4 MB of resident pages.
constexpr const char* kCryptoLibrary = "libcrypto.so." OV_DIGEST_TEXT(OPENSSL_VERSION_MAJOR);
#undef OV_DIGEST_TEXT
#undef OV_DIGEST_STRINGIFY

// The digest library's calls, looked up once; every pointer is null when the library or one of them is missing.
struct DigestCalls {
    // These types have to match the prototypes in openssl/evp.h by hand, since a lookup by name
    // gives the compiler nothing to check them against.
    const EVP_MD* (*md5)() = nullptr;
    const EVP_MD* (*sha1)() = nullptr;
    const EVP_MD* (*sha256)() = nullptr;
    EVP_MD_CTX* (*newContext)() = nullptr;
    void (*freeContext)(EVP_MD_CTX*) = nullptr;
    int (*init)(EVP_MD_CTX*, const EVP_MD*, ENGINE*) = nullptr;
    int (*update)(EVP_MD_CTX*, const void*, size_t) = nullptr;
    int (*final)(EVP_MD_CTX*, unsigned char*, unsigned int*) = nullptr;

    bool complete() const { return md5 && sha1 && sha256 && newContext && freeContext && init && update && final; }
};

// Loaded on the first call (thread-safe), kept until the program ends.
class DigestLibrary {
public:
    static const DigestLibrary& instance() {
        static const DigestLibrary library;
        return library;
    }
    // Null when the library could not be loaded.
    const DigestCalls* calls() const { return m_calls.complete() ? &m_calls : nullptr; }

private:
    // A failed load is as final as a good one: the instance is built once, so later digests get
    // null from calls() without another attempt.
    DigestLibrary() {
        if (!m_library.open(kCryptoLibrary))
            return;
        m_calls.md5 = m_library.function<decltype(m_calls.md5)>("EVP_md5");
        m_calls.sha1 = m_library.function<decltype(m_calls.sha1)>("EVP_sha1");
        m_calls.sha256 = m_library.function<decltype(m_calls.sha256)>("EVP_sha256");
        m_calls.newContext = m_library.function<decltype(m_calls.newContext)>("EVP_MD_CTX_new");
        m_calls.freeContext = m_library.function<decltype(m_calls.freeContext)>("EVP_MD_CTX_free");
        m_calls.init = m_library.function<decltype(m_calls.init)>("EVP_DigestInit_ex");
        m_calls.update = m_library.function<decltype(m_calls.update)>("EVP_DigestUpdate");
        m_calls.final = m_library.function<decltype(m_calls.final)>("EVP_DigestFinal_ex");
    }

    // Holds the library that the pointers in m_calls lead into, so it has to live as long as they
    // are used.
    Platform::SharedLibrary m_library;
    DigestCalls m_calls;
};

const EVP_MD* digestDescription(const DigestCalls& calls, int32_t kind) {
    switch (kind) {
    case kDigestMD5:
        return calls.md5();
    case kDigestSHA1:
        return calls.sha1();
    case kDigestSHA256:
        return calls.sha256();
    default:
        return nullptr;
    }
}

// High half first: 0x3f appends '3', then 'f'.
void appendHex(std::string& target, uint8_t byte) {
    target += kHexDigits[byte >> 4];
    target += kHexDigits[byte & 0x0F];
}

} // namespace

std::vector<uint8_t> digest(const void* data, size_t size, int32_t kind) {
    // Checked before the library is touched, so an unsupported kind does not trigger the load.
    if (kind != kDigestMD5 && kind != kDigestSHA1 && kind != kDigestSHA256)
        return {};
    const DigestCalls* calls = DigestLibrary::instance().calls();
    if (calls == nullptr)
        return {};
    const EVP_MD* description = digestDescription(*calls, kind);
    if (description == nullptr)
        return {};
    // A null pointer is digested as empty input whatever size says; digestHex relies on this for a
    // default-constructed string_view.
    if (data == nullptr)
        size = 0;
    const auto freeContext = [calls](EVP_MD_CTX* context) { calls->freeContext(context); };
    // unique_ptr skips its deleter for null, so a failed newContext is simply caught by the test
    // below, and each later return frees the context.
    const std::unique_ptr<EVP_MD_CTX, decltype(freeContext)> context(calls->newContext(), freeContext);
    unsigned char buffer[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The EVP calls report success as 1, and the short-circuit keeps their required order while
    // stopping at the first failure.
    if (!context || calls->init(context.get(), description, nullptr) != 1 ||
        calls->update(context.get(), data, size) != 1 || calls->final(context.get(), buffer, &length) != 1)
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
        // Hyphens follow bytes 4, 6, 8 and 10, which gives the 8-4-4-4-12 grouping: 32 digits and
        // 4 hyphens make the 36 characters reserved.
        if (i == 3 || i == 5 || i == 7 || i == 9)
            text += '-';
    }
    return text;
}

} // namespace OV::GP
