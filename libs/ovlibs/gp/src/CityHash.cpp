/*
 * Computes the 64-bit CityHash of a byte range, a fast hash without cryptographic strength. The
 * length picks the path: up to 16, 32 or 64 bytes each have a formula of their own, and longer
 * inputs run through a loop over 64-byte chunks. Loads from the front and the back may overlap,
 * which covers every byte without padding or reading outside the input. The constants, shifts and
 * order of steps all shape the result, so changing one makes new hashes disagree with those
 * computed before.
 */
#include "OV/GP/CityHash.h"

#include <cstring>
#include <utility>

namespace OV::GP {

namespace {

using u64 = std::uint64_t;
using u32 = std::uint32_t;

constexpr u64 k0 = 0xc3a5c85c97cb3127ULL;
constexpr u64 k1 = 0xb492b66fbe98f273ULL;
constexpr u64 k2 = 0x9ae16a3b2f90404fULL;

// Loads are little-endian, which is the order of the x86-64 targets.
u64 fetch64(const char* p) {
    u64 value;
    // Copying instead of casting the pointer allows loads from any address, aligned or not.
    std::memcpy(&value, p, sizeof value);
    return value;
}

u32 fetch32(const char* p) {
    u32 value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

u64 rotate(u64 value, int shift) {
    // A shift of 0 is handled apart because shifting a 64-bit value by 64 is undefined.
    return shift == 0 ? value : ((value >> shift) | (value << (64 - shift)));
}

u64 shiftMix(u64 value) {
    return value ^ (value >> 47);
}

// Folds two words into one. Multiplication carries changes only upwards, so each xor with the top
// bits brings them down again before the next product.
u64 hashLen16(u64 u, u64 v, u64 mul) {
    u64 a = (u ^ v) * mul;
    a ^= (a >> 47);
    u64 b = (v ^ a) * mul;
    b ^= (b >> 47);
    b *= mul;
    return b;
}

u64 hashLen16(u64 u, u64 v) {
    return hashLen16(u, v, 0x9ddfea08eb382d69ULL);
}

u64 hashLen0to16(const char* s, std::size_t len) {
    if (len >= 8) {
        // The length enters the multiplier, so 8 and 9 zero bytes are mixed differently although
        // their loads are equal. Adding an even number to the odd k2 keeps it odd, so the product
        // loses no information.
        const u64 mul = k2 + len * 2;
        const u64 a = fetch64(s) + k2;
        // For 10 bytes the two loads cover bytes 0 to 7 and 2 to 9.
        const u64 b = fetch64(s + len - 8);
        const u64 c = rotate(b, 37) * mul + a;
        const u64 d = (rotate(a, 25) + b) * mul;
        return hashLen16(c, d, mul);
    }
    if (len >= 4) {
        const u64 mul = k2 + len * 2;
        const u64 a = fetch32(s);
        return hashLen16(len + (a << 3), fetch32(s + len - 4), mul);
    }
    if (len > 0) {
        const auto a = static_cast<std::uint8_t>(s[0]);
        // First, middle and last cover 1 to 3 bytes completely: length 2 reads bytes 0, 1 and 1,
        // length 3 reads 0, 1 and 2.
        const auto b = static_cast<std::uint8_t>(s[len >> 1]);
        const auto c = static_cast<std::uint8_t>(s[len - 1]);
        const u32 y = static_cast<u32>(a) + (static_cast<u32>(b) << 8);
        const u32 z = static_cast<u32>(len) + (static_cast<u32>(c) << 2);
        return shiftMix(y * k2 ^ z * k0) * k2;
    }
    // An empty input gives this constant, and the pointer is not read.
    return k2;
}

u64 hashLen17to32(const char* s, std::size_t len) {
    const u64 mul = k2 + len * 2;
    const u64 a = fetch64(s) * k1;
    const u64 b = fetch64(s + 8);
    // The last 16 bytes complete the first 16: at length 20 the loads cover 0 to 15 and 4 to 19.
    const u64 c = fetch64(s + len - 8) * mul;
    const u64 d = fetch64(s + len - 16) * k2;
    return hashLen16(rotate(a + b, 43) + rotate(c, 30) + d, a + rotate(b + k2, 18) + c, mul);
}

u64 hashLen33to64(const char* s, std::size_t len) {
    const u64 mul = k2 + len * 2;
    u64 a = fetch64(s) * k2;
    u64 b = fetch64(s + 8);
    const u64 c = fetch64(s + len - 24);
    const u64 d = fetch64(s + len - 32);
    const u64 e = fetch64(s + 16) * k2;
    const u64 f = fetch64(s + 24) * 9;
    const u64 g = fetch64(s + len - 8);
    const u64 h = fetch64(s + len - 16) * mul;
    const u64 u = rotate(a + g, 43) + (rotate(b, 30) + c) * 9;
    const u64 v = ((a + g) ^ d) + f + 1;
    // Swapping the bytes moves the well-mixed high bits to the low end, where later arithmetic
    // spreads them again.
    const u64 w = __builtin_bswap64((u + v) * mul) + h;
    const u64 x = rotate(e + f, 42) + c;
    const u64 y = (__builtin_bswap64((v + w) * mul) + g) * mul;
    const u64 z = e + f + c;
    a = __builtin_bswap64((x + z) * mul + y) + b;
    b = shiftMix((z + a) * mul + d + h) * mul;
    return b + x;
}

// A 32-byte mix of four words with two seeds.
std::pair<u64, u64> weakHashLen32WithSeeds(u64 w, u64 x, u64 y, u64 z, u64 a, u64 b) {
    a += w;
    b = rotate(b + a + z, 21);
    const u64 c = a;
    a += x;
    a += y;
    b += rotate(a, 44);
    return {a + z, b + c};
}

std::pair<u64, u64> weakHashLen32WithSeeds(const char* s, u64 a, u64 b) {
    return weakHashLen32WithSeeds(fetch64(s), fetch64(s + 8), fetch64(s + 16), fetch64(s + 24), a, b);
}

} // namespace

std::uint64_t cityHash64(const char* s, std::size_t len) {
    if (len <= 16) {
        return hashLen0to16(s, len);
    }
    if (len <= 32) {
        return hashLen17to32(s, len);
    }
    if (len <= 64) {
        return hashLen33to64(s, len);
    }

    // Longer inputs: hash the last 64 bytes first, then every 64-byte chunk from the start, keeping 56 bytes of
    // state in v, w, x, y and z.
    u64 x = fetch64(s + len - 40);
    u64 y = fetch64(s + len - 16) + fetch64(s + len - 56);
    u64 z = hashLen16(fetch64(s + len - 48) + len, fetch64(s + len - 24));
    std::pair<u64, u64> v = weakHashLen32WithSeeds(s + len - 64, len, z);
    std::pair<u64, u64> w = weakHashLen32WithSeeds(s + len - 32, y + k1, x);
    x = x * k1 + fetch64(s);

    // Rounding down from len - 1 gives at least 64, since len is above 64 here, so the loop ends
    // exactly at 0. For 128 bytes it gives 64: one pass, as the tail is already in the state.
    std::size_t remaining = (len - 1) & ~static_cast<std::size_t>(63);
    do {
        x = rotate(x + y + v.first + fetch64(s + 8), 37) * k1;
        y = rotate(y + v.second + fetch64(s + 48), 42) * k1;
        x ^= w.second;
        y += v.first + fetch64(s + 40);
        z = rotate(z + w.first, 33) * k1;
        v = weakHashLen32WithSeeds(s, v.second * k1, x + w.first);
        w = weakHashLen32WithSeeds(s + 32, z + w.second, y + fetch64(s + 16));
        std::swap(z, x);
        s += 64;
        remaining -= 64;
    } while (remaining != 0);
    // All seven words of state enter the result.
    return hashLen16(hashLen16(v.first, w.first) + shiftMix(y) * k1 + z, hashLen16(v.second, w.second) + x);
}

} // namespace OV::GP
