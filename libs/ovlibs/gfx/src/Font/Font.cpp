/*
 * Loads a font face from a resource or a stream through a face cache and measures UTF-8 text with
 * it in whole pixels. Every successful load ends in useGlyphSet, which files the glyph set under
 * scale 1; setScale adds sets for other scales, and selectActiveGlyphSet then picks the one in
 * use. Measuring walks the text with a TextCursor and adds up glyphAdvance, which rests on the
 * same penAdvance that moves the pen in drawing, so measured and drawn positions agree. With no
 * active set, widths are 0 and the line height is a fixed value.
 */
#include "OV/UIA/Font.h"

#include "FontNumbers.h"

#include "OV/GP/ResourceRegistry.h"
#include "OV/GP/ResourceStorage.h"
#include "OV/GP/ResourceStream.h"
#include "OV/GP/Storage.h"
#include "OV/GP/Stream.h"
#include "OV/UIA/PictureFile.h"
#include "OV/UIA/TextCursor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace OV::UIA {

namespace {

constexpr std::int32_t kLineHeightWithoutFace = 10;
using FontNumbers::clampToInt32;
using FontNumbers::kLineFeed;
constexpr const char* kTrueTypeResourceType = "TTFd";

// The whole stream from its start: the length from a seek to the end, then exactly that many bytes.
std::optional<std::vector<std::uint8_t>> readWholeStream(GP::Stream& stream) {
    GP::IStorage* storage = stream.storage();
    if (storage == nullptr)
        return std::nullopt;
    storage->seek(0, GP::kSeekFromEnd);
    const std::int64_t length = storage->position();
    if (length < 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    // A length too large to allocate ends in an empty result instead of an exception that would
    // leave the Font constructor.
    try {
        bytes.assign(static_cast<std::size_t>(length), 0);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    storage->seek(0, GP::kSeekFromStart);
    // A short read fails as a whole, so no truncated font is handed on.
    if (storage->read(bytes.data(), bytes.size()) != bytes.size())
        return std::nullopt;
    return bytes;
}

// The bytes of the compiled-in font resource of that number, where the registry holds it; nothing otherwise (the
// stream then reports the missing resource).
std::optional<std::span<const std::uint8_t>> compiledInBytes(std::int32_t resourceNumber) {
    const auto& byId = GP::resourceMapById();
    const GP::ResourceId key{
        resourceNumber,
        GP::InternedString::fromText(kTrueTypeResourceType, std::char_traits<char>::length(kTrueTypeResourceType))};
    const auto found = byId.find(key);
    if (found == byId.end() || found->second.data == nullptr)
        return std::nullopt;
    return std::span<const std::uint8_t>(found->second.data, static_cast<std::size_t>(found->second.size));
}

} // namespace

// The result of loadFace is dropped: a font whose face cannot be loaded still constructs and
// measures with the fallback values.
Font::Font(const FontDescription& description) {
    loadFace(description);
}

Font::Font(GP::Stream& stream, const FontDescription& description) {
    // A face the cache holds already is not read again: its bytes would be left unused (every size of a display
    // font would otherwise copy the whole file once more).
    if (description.faceCache != nullptr &&
        description.faceCache->hasFace(faceKeyOf(description.resourceNumber, description.name))) {
        // Empty bytes are enough here, as the cache uses them only when the key is new.
        setUpFromBytes(description, {});
        return;
    }
    // A compiled-in resource is constant program data: the face uses it where it is.
    if (const auto* resource = dynamic_cast<const GP::ResourceStorage*>(stream.storage());
        resource != nullptr && !resource->registeredBytes().empty()) {
        setUpFromConstantBytes(description, resource->registeredBytes());
        return;
    }
    if (auto bytes = readWholeStream(stream))
        setUpFromBytes(description, std::move(*bytes));
}

// Loads the face once: it refuses when a glyph set exists already or the resource number is 0. The
// sources are tried from the cheapest on: the cached face, the registered bytes, then a stream
// read in full.
bool Font::loadFace(const FontDescription& description) {
    if (!m_glyphSets.empty() || description.resourceNumber == 0)
        return false;
    // A face the cache holds already is not read again: its bytes would be left unused.
    if (description.faceCache != nullptr && description.faceCache->hasFace(description.resourceNumber))
        return setUpFromBytes(description, {});

    // A registered resource is constant program data: the face uses it where it is.
    if (const auto constant = compiledInBytes(description.resourceNumber))
        return setUpFromConstantBytes(description, *constant);
    const auto stream = openResourceStream(description.resourceNumber, kTrueTypeResourceType, GP::kNativeByteOrder);
    if (!stream)
        return false;
    auto bytes = readWholeStream(*stream);
    if (!bytes)
        return false;
    return setUpFromBytes(description, std::move(*bytes));
}

// Stores the description before any key is built, since faceKey reads m_resourceNumber and m_name.
// The fields are kept even when the result is false for want of a cache.
bool Font::takeDescription(const FontDescription& description) {
    m_faceCache = description.faceCache;
    m_resourceNumber = description.resourceNumber;
    m_name = description.name;
    m_size = description.size;
    m_underline = (description.styleFlags & kFontStyleUnderline) != 0;
    m_hinting = (description.styleFlags & kFontStyleHinting) != 0;
    return m_faceCache != nullptr;
}

// Files the set under scale 1 whatever m_scale is. A null set changes nothing, so a failed load
// leaves the map as it was.
bool Font::useGlyphSet(std::shared_ptr<DETAIL::FTRenderCache> glyphSet) {
    if (!glyphSet)
        return false;
    m_glyphSets[1.0f] = std::move(glyphSet);
    selectActiveGlyphSet();
    return true;
}

bool Font::setUpFromBytes(const FontDescription& description, std::vector<std::uint8_t> bytes) {
    if (!takeDescription(description))
        return false;
    return useGlyphSet(m_faceCache->glyphSet(faceKey(), m_size, m_hinting, std::move(bytes)));
}

bool Font::setUpFromConstantBytes(const FontDescription& description, std::span<const std::uint8_t> bytes) {
    if (!takeDescription(description))
        return false;
    return useGlyphSet(m_faceCache->glyphSet(faceKey(), m_size, m_hinting, bytes));
}

// A non-zero resource number identifies the face by itself and the name is ignored; number 0 falls
// back to the name. Lookup and insertion have to agree on this rule, or a stored face would not be
// found again.
FontFaceKey Font::faceKeyOf(std::int32_t resourceNumber, const std::string& name) {
    if (resourceNumber != 0)
        return resourceNumber;
    return name;
}

FontFaceKey Font::faceKey() const {
    return faceKeyOf(m_resourceNumber, m_name);
}

// Opens a glyph set at the rounded pixel size: size 9 at scale 1.5 gives 13.5, hence 14. A scale
// met before reuses its stored set. Where no set can be opened, for example at scale 0, nothing is
// filed and the font has no active set until a scale with one is chosen.
void Font::setScale(float scale) {
    if (scale == m_scale)
        return;
    m_scale = scale;
    if (std::isfinite(scale) && !m_glyphSets.contains(scale) && m_faceCache != nullptr) {
        const float scaledSize = static_cast<float>(m_size) * scale;
        // The clamp keeps the value within what lroundf can return where long has 32 bits. A
        // product that overflows to infinity becomes 0, which opens no set.
        const std::int32_t pixelSize =
            std::isfinite(scaledSize) ? clampToInt32(std::lroundf(std::clamp(scaledSize, -2e9f, 2e9f))) : 0;
        if (auto glyphSet = m_faceCache->glyphSet(faceKey(), pixelSize, m_hinting))
            m_glyphSets[scale] = std::move(glyphSet);
    }
    selectActiveGlyphSet();
}

// m_unscaled is a plain pointer to a set owned by m_glyphSets, so it must be chosen anew whenever
// that map or m_scale changes. It stays null when the active set is the scale-1 set itself, which
// also happens when another scale rounds to the same pixel size: 12 at 1.02 gives 12.24, hence 12.
void Font::selectActiveGlyphSet() {
    m_active.reset();
    m_unscaled = nullptr;
    // A scale that is not a number has no place in the ordered map.
    if (!std::isfinite(m_scale))
        return;
    if (const auto found = m_glyphSets.find(m_scale); found != m_glyphSets.end())
        m_active = found->second;
    if (const auto unscaled = m_glyphSets.find(1.0f);
        m_active && unscaled != m_glyphSets.end() && unscaled->second != m_active)
        m_unscaled = unscaled->second.get();
}

std::int32_t Font::lineHeight() const {
    return m_active ? m_active->lineHeight() : kLineHeightWithoutFace;
}

std::int32_t Font::ascent() const {
    return m_active ? m_active->ascent() : 0;
}

std::int32_t Font::penAdvance(char32_t codePoint, const DETAIL::Glyph& glyph) const {
    // Each glyph's advance rounded at its own pixel size adds up differently at each size ("AUTO WRITE" in bold 8 is
    // 55 pixels, in bold 16 not 110 but 114): the scale-1 advance times the scale keeps the line's scale-1 layout.
    const DETAIL::Glyph* unscaled = m_unscaled != nullptr ? m_unscaled->glyph(codePoint) : nullptr;
    if (unscaled == nullptr)
        return glyph.pixelAdvance();
    // Rounded for each glyph, halves away from zero: a scale-1 advance of 7 at scale 1.5 is 10.5
    // and moves the pen by 11.
    const float scaled = static_cast<float>(unscaled->pixelAdvance()) * m_scale;
    return clampToInt32(std::lroundf(std::clamp(scaled, -2e9f, 2e9f)));
}

// A character the face lacks counts with the width of its substitute; 0 is left for the case where
// the substitute cannot be loaded either.
std::int32_t Font::glyphAdvance(char32_t codePoint) const {
    if (!m_active)
        return 0;
    const DETAIL::Glyph* glyph = m_active->glyph(codePoint);
    return glyph ? penAdvance(codePoint, *glyph) : 0;
}

// Adds up advances to the first line feed, zero character, undecodable byte or end of text.
// Reaching limit stops the walk, so the result may then be a partial sum; the 64-bit maximum asks
// for the whole line.
std::int64_t Font::firstLineWidth(const char* text, std::size_t length, std::int64_t limit) const {
    std::int64_t sum = 0;
    if (!m_active)
        return sum;
    TextCursor cursor(text, length);
    for (std::int32_t codePoint = cursor.next(); codePoint > 0 && codePoint != kLineFeed; codePoint = cursor.next()) {
        sum += glyphAdvance(static_cast<char32_t>(codePoint));
        if (sum >= limit)
            break;
    }
    return sum;
}

// A negative length means zero-terminated text; any other length must not exceed the readable
// bytes.
std::int32_t Font::textWidth(const char* text, std::ptrdiff_t length) const {
    if (text == nullptr || !m_active)
        return 0;
    const std::size_t bytes = length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
    return clampToInt32(firstLineWidth(text, bytes, std::numeric_limits<std::int64_t>::max()));
}

std::int32_t Font::textWidth(const std::string& text, std::ptrdiff_t length) const {
    const std::size_t bytes = length < 0 ? text.size() : std::min(static_cast<std::size_t>(length), text.size());
    return textWidth(text.data(), static_cast<std::ptrdiff_t>(bytes));
}

std::int32_t Font::measureLines(const std::string& text) const {
    std::int64_t widest = 0;
    // start may equal the size, so the empty line after a final line feed is measured too. For
    // "ab\ncde" start is 0, then 3, then 7, which is past the size 6 and ends the loop.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t lineFeed = std::min(text.find('\n', start), text.size());
        widest = std::max(
            widest, firstLineWidth(text.data() + start, lineFeed - start, std::numeric_limits<std::int64_t>::max()));
        start = lineFeed + 1;
    }
    return clampToInt32(widest);
}

// Returns a count of bytes, not characters, taken at cursor positions, so a cut there never falls
// inside an encoded character. A character that ends exactly at width still fits.
std::size_t Font::fitText(const char* text, std::int32_t width, std::int32_t mode) const {
    if (width <= 0 || text == nullptr)
        return 0;
    TextCursor cursor(text);
    std::int64_t pen = 0;
    std::size_t counted = 0;
    for (std::int32_t codePoint = cursor.next(); codePoint > 0 && codePoint != kLineFeed; codePoint = cursor.next()) {
        const std::int64_t end = pen + glyphAdvance(static_cast<char32_t>(codePoint));
        if (end > width) {
            // For kFitNearer the crossing character counts only when it overshoots by less than
            // the gap before it: with width 20 and pen 15, an end of 23 gives 3 < 5 and counts,
            // while an end of 25 is a tie and does not.
            const bool nearer = end - width < width - pen;
            if (mode == kFitInclusive || (mode == kFitNearer && nearer))
                counted = cursor.position();
            break;
        }
        counted = cursor.position();
        pen = end;
    }
    return counted;
}

std::size_t Font::charsFitting(const char* text, std::int32_t width, bool include) const {
    return fitText(text, width, include ? kFitExclusive : kFitInclusive);
}

std::int32_t Font::lineOffset(const char* text, std::size_t length, std::int32_t flags, std::int32_t width) const {
    if (flags & kAlignLeft)
        return 0;
    // Text at least as wide as the box starts at its left edge.
    std::int64_t sum = 0;
    TextCursor cursor(text, length);
    for (std::int32_t codePoint = cursor.next(); codePoint > 0 && codePoint != kLineFeed; codePoint = cursor.next()) {
        sum += glyphAdvance(static_cast<char32_t>(codePoint));
        if (sum >= width)
            return 0;
    }
    if (flags & kAlignRight)
        return clampToInt32(width - sum);
    // The added 1 puts an odd spare pixel on the left: width 100 and text 45 leave 55, and 56 / 2
    // shifts by 28.
    return clampToInt32((width - sum + 1) / 2);
}

// Null text is treated as empty and still gets an offset: centred in a width of 100 it is 50.
std::int32_t Font::alignmentOffset(const char* text, std::int32_t flags, std::int32_t width) const {
    if (text == nullptr)
        text = "";
    return lineOffset(text, std::strlen(text), flags, width);
}

} // namespace OV::UIA
