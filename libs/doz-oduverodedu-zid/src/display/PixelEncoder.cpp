#include "OV/QHL2/DisplayPacking.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__) &&               \
    !defined(__SANITIZE_THREAD__)
#define OV_PAIR_KERNEL_AVX2 1
#include <immintrin.h>
#endif

namespace OV::QHL2::PixelEncoder {

namespace {

constexpr uint32_t kRunFlag = 0x40;
constexpr uint8_t kLiteral = 0x00;
constexpr uint8_t kRepeat = 0x01;
constexpr uint8_t kSkip = 0x02;
constexpr uint8_t kEnd = 0x03;
constexpr std::size_t kWord = 4; // a command word, and a unit of every run format
constexpr uint64_t kMaxCount = 0xFFFFFF;

uint32_t layoutOf(uint32_t pixelFormat) {
    return pixelFormat & 0xBF;
}

inline void put16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value);
}

inline void putCommand(uint8_t* at, uint8_t operation, uint32_t count) {
    at[0] = operation;
    at[1] = static_cast<uint8_t>(count >> 16);
    at[2] = static_cast<uint8_t>(count >> 8);
    at[3] = static_cast<uint8_t>(count);
}

// RGB565 of codes 32 (red high) and 33 (blue high).
inline uint32_t rgb565(uint32_t pixel) {
    return ((pixel >> 8) & 0xF800) | ((pixel >> 5) & 0x07E0) | ((pixel >> 3) & 0x001F);
}
inline uint32_t bgr565(uint32_t pixel) {
    return ((pixel << 8) & 0xF800) | ((pixel >> 5) & 0x07E0) | ((pixel >> 19) & 0x001F);
}

// A region of a picture at drawing coordinates, checked to lie inside it.
struct Region {
    const uint32_t* first = nullptr; // pixel (x, y)
    std::size_t stride = 0;          // pixels per picture row
    std::size_t width = 0;
    std::size_t height = 0;
};

bool regionOf(const UIA::Picture& picture, int32_t x, int32_t y, int32_t width, int32_t height, Region& region) {
    const int64_t px = int64_t(x) + picture.origin().x;
    const int64_t py = int64_t(y) + picture.origin().y;
    if (width < 0 || height < 0 || px < 0 || py < 0 || px + width > picture.width() || py + height > picture.height() ||
        !picture.pixels())
        return false;
    region.first = picture.pixels() + py * picture.width() + px;
    region.stride = std::size_t(picture.width());
    region.width = std::size_t(width);
    region.height = std::size_t(height);
    return true;
}

// Units of the run formats: a pixel pair (compared as one 64-bit word) or one pixel.
struct PairUnits {
    using Unit = uint64_t;
    static constexpr std::size_t kPixels = 2;
    static Unit load(const uint32_t* pixel) {
        Unit unit;
        std::memcpy(&unit, pixel, sizeof unit);
        return unit;
    }
};
struct PixelUnits {
    using Unit = uint32_t;
    static constexpr std::size_t kPixels = 1;
    static Unit load(const uint32_t* pixel) { return *pixel; }
};

// Many pixels as high-byte-first RGB565 (codes 32/96) or BGR565 (33/97), built for the machine's vector unit at
// run time where it has a wider one than the baseline. The sanitizer builds build the plain loop.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__) &&               \
    !defined(__SANITIZE_THREAD__)
#define OV_PIXEL_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define OV_PIXEL_KERNEL
#endif

OV_PIXEL_KERNEL void convertRGB565(uint8_t* out, const uint32_t* pixels, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const uint32_t value = rgb565(pixels[i]);
        const uint16_t swapped = static_cast<uint16_t>((value >> 8) | (value << 8));
        std::memcpy(out + 2 * i, &swapped, 2);
    }
}

OV_PIXEL_KERNEL void convertBGR565(uint8_t* out, const uint32_t* pixels, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const uint32_t value = bgr565(pixels[i]);
        const uint16_t swapped = static_cast<uint16_t>((value >> 8) | (value << 8));
        std::memcpy(out + 2 * i, &swapped, 2);
    }
}

// FF R G B of code 16: the pixel word with its top byte set, stored big-endian.
OV_PIXEL_KERNEL void convertXRGB(uint8_t* out, const uint32_t* pixels, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const uint32_t value = __builtin_bswap32(pixels[i] | 0xFF000000u);
        std::memcpy(out + 4 * i, &value, 4);
    }
}

// Writers of one unit (four bytes). The RGB565 ones also convert many pairs at once.
template <uint32_t (*kConvert)(uint32_t), void (*kConvertMany)(uint8_t*, const uint32_t*, std::size_t)>
struct Write565Pair {
    static constexpr bool kBlocks = true;
    static constexpr bool kBlueHigh = kConvert == &bgr565;
    void write(uint8_t* at, const uint32_t* pixel) const {
        put16(at, kConvert(pixel[0]));
        put16(at + 2, kConvert(pixel[1]));
    }
    static void writePairs(uint8_t* at, const uint32_t* pixels, std::size_t pairs) {
        kConvertMany(at, pixels, 2 * pairs);
    }
};
using WriteRGB565Pair = Write565Pair<rgb565, convertRGB565>;
using WriteBGR565Pair = Write565Pair<bgr565, convertBGR565>;

// The other 16-bit layouts, through writePixel.
struct WritePairAs {
    uint32_t layout = 0;
    void write(uint8_t* at, const uint32_t* pixel) const {
        writePixel(pixel[0], layout, at);
        writePixel(pixel[1], layout, at);
    }
};
struct WriteXRGB {
    void write(uint8_t* at, const uint32_t* pixel) const {
        at[0] = 0xFF;
        at[1] = static_cast<uint8_t>(pixel[0] >> 16);
        at[2] = static_cast<uint8_t>(pixel[0] >> 8);
        at[3] = static_cast<uint8_t>(pixel[0]);
    }
};

// Whether a writer converts many pairs at once.
template <class Writer, class = void> struct WritesBlocks : std::false_type {};
template <class Writer> struct WritesBlocks<Writer, std::void_t<decltype(Writer::kBlocks)>> : std::true_type {};

// Whether any of the kBlockPairs pixel pairs from a equals the pair at the same place from b.
constexpr std::size_t kBlockPairs = 8;
#if defined(__SSE2__)
inline bool anyPairEqual(const uint32_t* a, const uint32_t* b) {
    const __m128i zero = _mm_setzero_si128();
    __m128i found = zero;
    for (std::size_t i = 0; i < 2 * kBlockPairs; i += 4) {
        const __m128i x = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)));
        const __m128i equalPixels = _mm_cmpeq_epi32(x, zero);
        // A pair is equal when both of its pixels are: AND each lane with its neighbour in the pair.
        const __m128i neighbours = _mm_shuffle_epi32(equalPixels, _MM_SHUFFLE(2, 3, 0, 1));
        found = _mm_or_si128(found, _mm_and_si128(equalPixels, neighbours));
    }
    return _mm_movemask_epi8(found) != 0;
}
#else
inline bool anyPairEqual(const uint32_t* a, const uint32_t* b) {
    bool found = false;
    for (std::size_t i = 0; i < 2 * kBlockPairs; i += 2)
        found |= a[i] == b[i] && a[i + 1] == b[i + 1];
    return found;
}
#endif

// The first pixel from p on (below end) at which the two rows differ; end when none does. One pass over both rows,
// sixteen pixels at a time while they are equal.
#if defined(__SSE2__)
inline std::size_t firstDifference(const uint32_t* a, const uint32_t* b, std::size_t p, std::size_t end) {
    const auto equal = [a, b](std::size_t at) {
        return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at)),
                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at)));
    };
    for (; p + 16 <= end; p += 16) {
        const __m128i all =
            _mm_and_si128(_mm_and_si128(equal(p), equal(p + 4)), _mm_and_si128(equal(p + 8), equal(p + 12)));
        if (_mm_movemask_epi8(all) != 0xFFFF)
            break;
    }
    for (; p + 4 <= end; p += 4) {
        if (_mm_movemask_epi8(equal(p)) != 0xFFFF)
            break;
    }
    while (p < end && a[p] == b[p])
        ++p;
    return p;
}
#else
inline std::size_t firstDifference(const uint32_t* a, const uint32_t* b, std::size_t p, std::size_t end) {
    while (p < end && a[p] == b[p])
        ++p;
    return p;
}
#endif

#if defined(OV_PAIR_KERNEL_AVX2)
// Equal pixel pairs of two vectors of four pairs (a pair is one 64-bit lane).
__attribute__((target("avx2"))) inline __m256i equalPairs(__m256i a, __m256i b) {
    return _mm256_cmpeq_epi64(a, b);
}

// Eight pixels as high-byte-first 16-bit values, RGB565 or, with blue high, BGR565: in each 128-bit half, the
// first eight bytes hold its four values. Each pixel keeps the channel bits the value takes; a multiply-add of byte
// pairs and one of word pairs then shift every channel into place at once, leaving value << 8 in the pixel's 32-bit
// lane, whose bytes 2 and 1 are the value high byte first. The two multiplies stand for the channels' separate
// masks, shifts and packs: about a third fewer operations, which counts where 256-bit operations are split in two.
template <bool kBlueHigh> __attribute__((target("avx2"))) inline __m256i halves565(__m256i pixels) {
    const __m256i channelBits = _mm256_set1_epi32(0x00F8FCF8); // blue 7-3, green 7-2, red 7-3; no alpha
    // Byte pairs (blue, green) and (red, alpha) into words: RGB565 B + 64 G and 4 R; BGR565 32 B + G and R.
    const __m256i byteFactors = _mm256_set1_epi32(kBlueHigh ? 0x00010120 : 0x00044001);
    // The words into the lane: RGB565 32 x low + 16384 x high; BGR565 2048 x low + 32 x high.
    const __m256i wordFactors = _mm256_set1_epi32(kBlueHigh ? 0x00200800 : 0x40000020);
    const __m256i valueBytes = _mm256_setr_epi8(2, 1, 6, 5, 10, 9, 14, 13, -1, -1, -1, -1, -1, -1, -1, -1, 2, 1, 6, 5,
                                                10, 9, 14, 13, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i words = _mm256_maddubs_epi16(_mm256_and_si256(pixels, channelBits), byteFactors);
    return _mm256_shuffle_epi8(_mm256_madd_epi16(words, wordFactors), valueBytes);
}

// Sixteen pixels (two vectors of eight) as high-byte-first 16-bit values, RGB565 or, with blue high, BGR565, in
// pixel order.
template <bool kBlueHigh> __attribute__((target("avx2"))) inline __m256i pack565(__m256i c0, __m256i c1) {
    // The halves' values side by side, then put back in pixel order.
    return _mm256_permute4x64_epi64(_mm256_unpacklo_epi64(halves565<kBlueHigh>(c0), halves565<kBlueHigh>(c1)), 0xD8);
}

// Eight pixels as high-byte-first 16-bit values in pixel order, written as sixteen bytes.
template <bool kBlueHigh> __attribute__((target("avx2"))) inline void store565x8(uint8_t* out, const uint32_t* pixels) {
    const __m256i halves = halves565<kBlueHigh>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels)));
    // The first eight bytes of each 128-bit half, side by side.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(_mm256_permute4x64_epi64(halves, 0x08)));
}

// Converts the pixels in blocks of sixteen, then at most one block of eight, then the last fewer than eight as a
// block of eight ending at count (overlapping the one before it), so a strip of 120 pixels costs 7.5 blocks, not
// eight. Answers how many it converted: all of them, or none when there are fewer than eight.
template <bool kBlueHigh>
__attribute__((target("avx2"), always_inline)) inline std::size_t convert565AVX2(uint8_t* out, const uint32_t* pixels,
                                                                                 std::size_t count) {
    if (count < 8)
        return 0;
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i c0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i));
        const __m256i c1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i + 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i), pack565<kBlueHigh>(c0, c1));
    }
    if (i + 8 <= count) {
        store565x8<kBlueHigh>(out + 2 * i, pixels + i);
        i += 8;
    }
    if (i < count)
        store565x8<kBlueHigh>(out + 2 * (count - 8), pixels + count - 8);
    return count;
}

// The literal run's block loop in one pass: while no pair of a block of eight equals the pair before it or (with
// before) the previous picture's pair, the block is converted to high-byte-first 16-bit pixels at out. unit is at
// least 1. Answers the first unit not taken.
template <bool kBlueHigh>
__attribute__((target("avx2"))) std::size_t literalPairsAVX2(const uint32_t* pixels, const uint32_t* before,
                                                             std::size_t unit, std::size_t end, uint8_t* out) {
    const std::size_t start = unit;
    while (unit < end) {
        // The last block ends at end and may overlap the one before it: its units pass the same checks and
        // convert to the same bytes again.
        std::size_t at = unit;
        if (at + 8 > end) {
            if (end - start < 8)
                break;
            at = end - 8;
        }
        const uint32_t* block = pixels + 2 * at;
        const __m256i c0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
        const __m256i c1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 8));
        __m256i found =
            _mm256_or_si256(equalPairs(c0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block - 2))),
                            equalPairs(c1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 6))));
        if (before) {
            const uint32_t* old = before + 2 * at;
            found = _mm256_or_si256(found, equalPairs(c0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(old))));
            found =
                _mm256_or_si256(found, equalPairs(c1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(old + 8))));
        }
        if (!_mm256_testz_si256(found, found))
            break;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * (at - start)), pack565<kBlueHigh>(c0, c1));
        unit = at + 8;
    }
    return unit;
}

bool haveAVX2() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

// A row of RGB565 or BGR565 values on the vector path; rows of fewer than eight pixels take the plain loop.
template <bool kBlueHigh>
__attribute__((target("avx2"))) void write565AVX2(uint8_t* out, const uint32_t* pixels, std::size_t count) {
    if (convert565AVX2<kBlueHigh>(out, pixels, count) < count)
        (kBlueHigh ? convertBGR565 : convertRGB565)(out, pixels, count);
}

// The strips of a row on the vector path, in one call: a call per strip costs about as much as a strip's last
// block.
template <bool kBlueHigh>
__attribute__((target("avx2"))) void writeStrips565AVX2(std::span<uint8_t* const> outs, const uint32_t* pixels,
                                                        std::size_t stripWidth, std::size_t count) {
    for (std::size_t s = 0, at = 0; s < outs.size() && at < count; ++s, at += stripWidth) {
        const std::size_t width = std::min(stripWidth, count - at);
        if (convert565AVX2<kBlueHigh>(outs[s], pixels + at, width) < width)
            (kBlueHigh ? convertBGR565 : convertRGB565)(outs[s], pixels + at, width);
    }
}
#endif

template <RowConverter kConvert>
void writeStrips(std::span<uint8_t* const> outs, const uint32_t* pixels, std::size_t stripWidth, std::size_t count) {
    for (std::size_t s = 0, at = 0; s < outs.size() && at < count; ++s, at += stripWidth)
        kConvert(outs[s], pixels + at, std::min(stripWidth, count - at));
}

// The run encoder. Units are taken in scan order (rows top to bottom, units left to right); a command may span
// rows. With a previous picture, a unit equal to the previous picture's unit at the same place is unchanged.
template <class Units, class Writer, bool kDiff> class RunEncoder {
public:
    using Unit = typename Units::Unit;

    RunEncoder(Writer writer, const Region& current, const Region* previous, uint8_t* start, std::size_t capacity)
        : m_writer(writer), m_current(current), m_previous(previous ? *previous : Region{}), m_start(start),
          m_end(start + capacity), m_unitsPerRow(current.width / Units::kPixels) {}

    bool run(uint8_t*& cursor) {
        m_out = m_start;
        if (!reserveCommand())
            return false;
        for (std::size_t row = 0; row < m_current.height; ++row) {
            const uint32_t* pixels = m_current.first + row * m_current.stride;
            const uint32_t* before = kDiff ? m_previous.first + row * m_previous.stride : nullptr;
            std::size_t k = 0;
            while (k < m_unitsPerRow) {
                if (!step(row, k, pixels, before))
                    return false;
            }
        }
        if (!finish())
            return false;
        cursor = m_out;
        return true;
    }

private:
    enum class Mode { Literal, Repeat, Skip };

    const uint32_t* at(const uint32_t* rowPixels, std::size_t k) const { return rowPixels + k * Units::kPixels; }

    bool unchangedAt(std::size_t row, std::size_t k) const {
        return Units::load(m_current.first + row * m_current.stride + k * Units::kPixels) ==
               Units::load(m_previous.first + row * m_previous.stride + k * Units::kPixels);
    }

    // Whether the unit after (row, k) in scan order exists and is unchanged.
    bool nextUnchanged(std::size_t row, std::size_t k) const {
        if (k + 1 < m_unitsPerRow)
            return unchangedAt(row, k + 1);
        return row + 1 < m_current.height && m_unitsPerRow > 0 && unchangedAt(row + 1, 0);
    }

    bool reserveCommand() {
        if (m_end - m_out < std::ptrdiff_t(kWord))
            return false;
        m_command = m_out;
        m_out += kWord;
        return true;
    }

    // Closes the open command (if it holds anything) and places a new command word.
    bool closeAndReserve() {
        switch (m_mode) {
        case Mode::Skip:
            putCommand(m_command, kSkip, m_count);
            break;
        case Mode::Repeat:
            putCommand(m_command, kRepeat, m_count);
            break;
        case Mode::Literal:
            if (m_count == 0)
                return true; // the pending word is still free
            putCommand(m_command, kLiteral, m_count);
            break;
        }
        return reserveCommand();
    }

    bool appendLiteral(const uint32_t* pixel, Unit unit) {
        if (m_end - m_out < std::ptrdiff_t(kWord))
            return false;
        m_writer.write(m_out, pixel);
        m_out += kWord;
        m_equalRun = (m_count > 0 && unit == m_last) ? m_equalRun + 1 : 1;
        m_last = unit;
        ++m_count;
        ++m_unitsWritten;
        return true;
    }

    // Starts a literal run with the unit after closing the open command.
    bool startLiteral(const uint32_t* pixel, Unit unit) {
        if (!closeAndReserve())
            return false;
        m_mode = Mode::Literal;
        m_count = 0;
        return appendLiteral(pixel, unit);
    }

    // Handles the unit at (row, k) and the units after it that the fast loops can take; advances k.
    bool step(std::size_t row, std::size_t& k, const uint32_t* pixels, const uint32_t* before) {
        const uint32_t* pixel = at(pixels, k);
        const Unit unit = Units::load(pixel);
        if constexpr (kDiff) {
            if (unit == Units::load(at(before, k))) {
                if (m_mode == Mode::Skip) {
                    k = skipUnchanged(pixels, before, k);
                    return true;
                }
                if (nextUnchanged(row, k)) {
                    if (!closeAndReserve())
                        return false;
                    m_mode = Mode::Skip;
                    m_count = 1;
                    ++k;
                    return true;
                }
                // A single unchanged unit between changed ones goes out with them.
            } else if (m_mode == Mode::Skip) {
                ++k;
                return startLiteral(pixel, unit);
            }
        }
        if (m_mode == Mode::Repeat) {
            if (unit == m_last) {
                ++m_count;
                ++k;
                repeatRun(pixels, before, k);
                return true;
            }
            ++k;
            return startLiteral(pixel, unit);
        }
        // Literal.
        if (m_count > 0 && unit == m_last && m_equalRun >= 2) {
            // The third equal unit: the two already written become a repeat.
            if (m_count > m_equalRun) {
                putCommand(m_command, kLiteral, m_count - m_equalRun);
                m_command = m_out - 2 * kWord; // over the first equal unit; the second stays as the repeated one
            } else {
                std::memcpy(m_command + kWord, m_out - kWord, kWord);
                m_out -= kWord;
            }
            m_mode = Mode::Repeat;
            m_count = 3;
            ++k;
            return true;
        }
        if (!appendLiteral(pixel, unit))
            return false;
        ++k;
        return literalRun(pixels, before, k);
    }

    // Appends changed units that differ from the unit before them, as long as there are any in this row.
    bool literalRun(const uint32_t* pixels, const uint32_t* before, std::size_t& k) {
        std::size_t room = std::size_t(m_end - m_out) / kWord;
        if constexpr (WritesBlocks<Writer>::value && Units::kPixels == 2)
            literalBlocks(pixels, before, k, room);
        while (k < m_unitsPerRow && room > 0) {
            const uint32_t* pixel = at(pixels, k);
            const Unit unit = Units::load(pixel);
            if (unit == m_last)
                return true;
            if constexpr (kDiff) {
                if (unit == Units::load(at(before, k)))
                    return true;
            }
            m_writer.write(m_out, pixel);
            m_out += kWord;
            m_last = unit;
            m_equalRun = 1;
            ++m_count;
            ++m_unitsWritten;
            ++k;
            --room;
        }
        return true;
    }

    // Counts the units from k on in this row that repeat the repeated unit and (with a previous picture) changed.
    void repeatRun(const uint32_t* pixels, const uint32_t* before, std::size_t& k) {
        std::size_t unit = k;
        while (unit < m_unitsPerRow) {
            const Unit next = Units::load(at(pixels, unit));
            if (next != m_last)
                break;
            if constexpr (kDiff) {
                if (next == Units::load(at(before, unit)))
                    break;
            }
            ++unit;
        }
        m_count += static_cast<uint32_t>(unit - k);
        k = unit;
    }

    // The literal run in blocks of pairs: as long as no pair of a block equals the pair before it or the previous
    // picture's pair, the whole block is converted at once. k is at least 1 here (the run's first unit was written
    // by step), so the pair before a block lies in the same row.
    void literalBlocks(const uint32_t* pixels, const uint32_t* before, std::size_t& k, std::size_t& room) {
        std::size_t unit = k;
        std::size_t left = room;
#if defined(OV_PAIR_KERNEL_AVX2)
        if (haveAVX2()) {
            const std::size_t end = std::min(m_unitsPerRow, k + room - room % kBlockPairs);
            unit = literalPairsAVX2<Writer::kBlueHigh>(pixels, kDiff ? before : nullptr, k, end, m_out);
            const std::size_t taken = unit - k;
            if (taken == 0)
                return;
            m_out += taken * kWord;
            m_last = Units::load(pixels + 2 * (unit - 1));
            m_equalRun = 1;
            m_count += static_cast<uint32_t>(taken);
            m_unitsWritten += taken;
            k = unit;
            room -= taken;
            return;
        }
#endif
        while (unit + kBlockPairs <= m_unitsPerRow && left >= kBlockPairs) {
            const uint32_t* block = pixels + 2 * unit;
            if (anyPairEqual(block, block - 2))
                break;
            if constexpr (kDiff) {
                if (anyPairEqual(block, before + 2 * unit))
                    break;
            }
            unit += kBlockPairs;
            left -= kBlockPairs;
        }
        const std::size_t written = unit - k;
        if (written == 0)
            return;
        Writer::writePairs(m_out, pixels + 2 * k, written);
        m_out += written * kWord;
        m_last = Units::load(pixels + 2 * (unit - 1));
        m_equalRun = 1;
        m_count += static_cast<uint32_t>(written);
        m_unitsWritten += written;
        k = unit;
        room = left;
    }

    // Counts unchanged units from k on in this row; answers where the first changed unit (or the row's end) is.
    std::size_t skipUnchanged(const uint32_t* pixels, const uint32_t* before, std::size_t k) {
        // The first differing pixel lies in the first changed unit; the units before it are unchanged.
        const std::size_t p = firstDifference(pixels, before, k * Units::kPixels, m_unitsPerRow * Units::kPixels);
        std::size_t unit = p / Units::kPixels;
        while (unit < m_unitsPerRow && Units::load(at(pixels, unit)) == Units::load(at(before, unit)))
            ++unit;
        m_count += static_cast<uint32_t>(unit - k);
        return unit;
    }

    bool finish() {
        switch (m_mode) {
        case Mode::Skip:
            putCommand(m_command, kSkip, m_count);
            break;
        case Mode::Repeat:
            putCommand(m_command, kRepeat, m_count);
            break;
        case Mode::Literal:
            if (m_count > 0)
                putCommand(m_command, kLiteral, m_count);
            else
                m_out = m_command; // the pending word carries nothing
            break;
        }
        if (m_unitsWritten == 0 || m_end - m_out < std::ptrdiff_t(kWord))
            return false;
        putCommand(m_out, kEnd, 0);
        m_out += kWord;
        return true;
    }

    Writer m_writer;
    Region m_current;
    Region m_previous;
    uint8_t* m_start;
    uint8_t* m_end;
    std::size_t m_unitsPerRow;
    uint8_t* m_out = nullptr;
    uint8_t* m_command = nullptr;
    Mode m_mode = Mode::Literal;
    uint32_t m_count = 0;    // units of the open command
    uint32_t m_equalRun = 0; // equal units at the end of the literal run
    Unit m_last = 0;
    std::size_t m_unitsWritten = 0;
};

template <class Units, class Writer>
bool runEncode(Writer writer, const UIA::Picture& picture, const UIA::Picture* previous, int32_t x, int32_t y,
               int32_t width, int32_t height, uint8_t*& cursor, std::size_t capacity) {
    Region current;
    if (!regionOf(picture, x, y, width, height, current))
        return false;
    // A command counts units in 24 bits.
    if (uint64_t(current.width / Units::kPixels) * current.height > kMaxCount)
        return false;
    if (!previous) {
        RunEncoder<Units, Writer, false> encoder(writer, current, nullptr, cursor, capacity);
        return encoder.run(cursor);
    }
    Region before;
    if (previous->width() != picture.width() || previous->height() != picture.height() ||
        !regionOf(*previous, x, y, width, height, before))
        return false;
    RunEncoder<Units, Writer, true> encoder(writer, current, &before, cursor, capacity);
    return encoder.run(cursor);
}

bool pairRuns(const UIA::Picture& picture, const UIA::Picture* previous, int32_t x, int32_t y, int32_t width,
              int32_t height, uint32_t pixelFormat, uint8_t*& cursor, std::size_t capacity) {
    const uint32_t layout = layoutOf(pixelFormat);
    if (!(pixelFormat & kRunFlag) || (x & 1) || (width & 1))
        return false;
    if (layout == 32)
        return runEncode<PairUnits>(WriteRGB565Pair{}, picture, previous, x, y, width, height, cursor, capacity);
    if (layout == 33)
        return runEncode<PairUnits>(WriteBGR565Pair{}, picture, previous, x, y, width, height, cursor, capacity);
    if (layout >= 24 && layout <= 31)
        return runEncode<PairUnits>(WritePairAs{layout}, picture, previous, x, y, width, height, cursor, capacity);
    return false;
}

bool pixelRuns(const UIA::Picture& picture, const UIA::Picture* previous, int32_t x, int32_t y, int32_t width,
               int32_t height, uint32_t pixelFormat, uint8_t*& cursor, std::size_t capacity) {
    if (!(pixelFormat & kRunFlag) || layoutOf(pixelFormat) != 16)
        return false; // code 80 is the only single-pixel run format
    return runEncode<PixelUnits>(WriteXRGB{}, picture, previous, x, y, width, height, cursor, capacity);
}

std::size_t bytesPerPixel(uint32_t layout) {
    if (layout >= 16 && layout <= 23)
        return 4;
    if (layout >= 24 && layout <= 33)
        return 2;
    return 0;
}

bool encodePlain(const UIA::Picture& picture, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t pixelFormat,
                 uint8_t*& cursor, std::size_t capacity) {
    const std::size_t pixelBytes = bytesPerPixel(layoutOf(pixelFormat));
    Region region;
    if (pixelBytes == 0 || !regionOf(picture, x, y, width, height, region))
        return false;
    const std::size_t rowBytes = region.width * pixelBytes;
    uint8_t* out = cursor;
    std::size_t written = 0;
    for (std::size_t row = 0; row < region.height; ++row) {
        // A row must end below the capacity, so that the padding always has room.
        if (written + rowBytes >= capacity)
            return false;
        writePixels(region.first + row * region.stride, region.width, pixelFormat, out);
        written += rowBytes;
    }
    while (written % 4 != 0) {
        if (written >= capacity)
            return false;
        *out++ = 0;
        ++written;
    }
    cursor = out;
    return true;
}

} // namespace

void writePixel(uint32_t pixel, uint32_t pixelFormat, uint8_t*& cursor) {
    const uint8_t a = static_cast<uint8_t>(pixel >> 24);
    const uint8_t r = static_cast<uint8_t>(pixel >> 16);
    const uint8_t g = static_cast<uint8_t>(pixel >> 8);
    const uint8_t b = static_cast<uint8_t>(pixel);
    const uint32_t r5 = r >> 3, g5 = g >> 3, b5 = b >> 3, g6 = g >> 2, r6 = r >> 2, b6 = b >> 2;
    const uint32_t alphaBit = a >> 7;
    auto four = [&cursor](uint8_t p0, uint8_t p1, uint8_t p2, uint8_t p3) {
        cursor[0] = p0;
        cursor[1] = p1;
        cursor[2] = p2;
        cursor[3] = p3;
        cursor += 4;
    };
    auto two = [&cursor](uint32_t value) {
        put16(cursor, value);
        cursor += 2;
    };
    switch (layoutOf(pixelFormat)) {
    case 16:
        return four(0xFF, r, g, b);
    case 17:
        return four(r, g, b, 0xFF);
    case 18:
        return four(a, r, g, b);
    case 19:
        return four(r, g, b, a);
    case 20:
        return four(0xFF, b, g, r);
    case 21:
        return four(b, g, r, 0xFF);
    case 22:
        return four(a, b, g, r);
    case 23:
        return four(b, g, r, a);
    case 24:
        return two((r5 << 10) | (g5 << 5) | b5);
    case 25:
        return two((r5 << 11) | (g5 << 6) | b6);
    case 26:
        return two((alphaBit << 15) | (r5 << 10) | (g5 << 5) | b5);
    case 27:
        return two((r5 << 11) | (g5 << 6) | b6 | alphaBit);
    case 28:
        return two((b5 << 10) | (g5 << 5) | r5);
    case 29:
        return two((b5 << 11) | (g5 << 6) | r6);
    case 30:
        return two((alphaBit << 15) | (b5 << 10) | (g5 << 5) | r5);
    case 31:
        return two((b5 << 11) | (g5 << 6) | r6 | alphaBit);
    case 32:
        return two((r5 << 11) | (g6 << 5) | b5);
    case 33:
        return two((b5 << 11) | (g6 << 5) | r5);
    default:
        return;
    }
}

namespace {

// The row and strip converters of a layout, chosen once for this machine; none for the layouts without them.
struct Converters {
    RowConverter row = nullptr;
    StripConverter strips = nullptr;
};

Converters convertersOf(uint32_t layout) {
    switch (layout) {
    case 32:
    case 33:
#if defined(OV_PAIR_KERNEL_AVX2)
        if (haveAVX2())
            return layout == 32 ? Converters{write565AVX2<false>, writeStrips565AVX2<false>}
                                : Converters{write565AVX2<true>, writeStrips565AVX2<true>};
#endif
        return layout == 32 ? Converters{convertRGB565, writeStrips<convertRGB565>}
                            : Converters{convertBGR565, writeStrips<convertBGR565>};
    case 16:
        return Converters{convertXRGB, writeStrips<convertXRGB>};
    default:
        return Converters{};
    }
}

} // namespace

RowConverter rowConverter(uint32_t pixelFormat) {
    return convertersOf(layoutOf(pixelFormat)).row;
}

StripConverter stripConverter(uint32_t pixelFormat) {
    return convertersOf(layoutOf(pixelFormat)).strips;
}

void writePixels(const uint32_t* pixels, std::size_t count, uint32_t pixelFormat, uint8_t*& cursor) {
    if (const RowConverter convert = rowConverter(pixelFormat)) {
        convert(cursor, pixels, count);
        cursor += count * bytesPerPixel(layoutOf(pixelFormat));
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        writePixel(pixels[i], pixelFormat, cursor);
}

bool encodeRuns(const UIA::Picture& picture, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t pixelFormat,
                uint8_t*& cursor, std::size_t capacity) {
    return pairRuns(picture, nullptr, x, y, width, height, pixelFormat, cursor, capacity);
}

bool encodeRunsDiff(const UIA::Picture& picture, int32_t x, int32_t y, int32_t width, int32_t height,
                    uint32_t pixelFormat, uint8_t*& cursor, std::size_t capacity, const UIA::Picture& previous) {
    return pairRuns(picture, &previous, x, y, width, height, pixelFormat, cursor, capacity);
}

bool encodeRuns2(const UIA::Picture& picture, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t pixelFormat,
                 uint8_t*& cursor, std::size_t capacity) {
    return pixelRuns(picture, nullptr, x, y, width, height, pixelFormat, cursor, capacity);
}

bool encodeRunsDiff2(const UIA::Picture& picture, int32_t x, int32_t y, int32_t width, int32_t height,
                     uint32_t pixelFormat, uint8_t*& cursor, std::size_t capacity, const UIA::Picture& previous) {
    return pixelRuns(picture, &previous, x, y, width, height, pixelFormat, cursor, capacity);
}

bool encodeRegion(const UIA::Picture& picture, int32_t x, int32_t y, int32_t width, int32_t height,
                  uint32_t pixelFormat, uint8_t*& cursor, std::size_t capacity, const UIA::Picture* previous) {
    const uint32_t code = pixelFormat & 0xFF;
    switch (code) {
    case 0:
    case 1:
        return false; // the 1-bit formats have packers of their own
    case 80:
        return pixelRuns(picture, previous, x, y, width, height, code, cursor, capacity);
    case 96:
    case 97:
        return pairRuns(picture, previous, x, y, width, height, code, cursor, capacity);
    default:
        if (code & kRunFlag)
            return false;
        return encodePlain(picture, x, y, width, height, code, cursor, capacity);
    }
}

} // namespace OV::QHL2::PixelEncoder
