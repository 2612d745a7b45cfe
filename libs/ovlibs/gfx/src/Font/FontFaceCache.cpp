/*
 * Shares font files and rendered glyph sets between fonts, so that equal requests get the same set
 * while it is in use. Each key has one entry with the file's bytes and weak references to its
 * glyph sets by pixel size and hinting. The fonts own the sets: a set goes with its last owner,
 * while the bytes stay for the next request.
 */
#include "OV/UIA/FontFaceCache.h"

namespace OV::UIA {

FontFaceCache::FontFaceCache() = default;

FontFaceCache::~FontFaceCache() = default;

// Without bytes only a known face can serve: an unknown key gives null and adds no entry.
std::shared_ptr<DETAIL::FTRenderCache> FontFaceCache::glyphSet(const FontFaceKey& key, std::int32_t pixelSize,
                                                               bool hinting) {
    const auto found = m_faces.find(key);
    if (found == m_faces.end())
        return nullptr;
    return glyphSetOf(found->second, pixelSize, hinting);
}

std::shared_ptr<DETAIL::FTRenderCache> FontFaceCache::glyphSet(const FontFaceKey& key, std::int32_t pixelSize,
                                                               bool hinting, std::vector<std::uint8_t> bytes) {
    return glyphSetAdding(key, pixelSize, hinting, std::move(bytes));
}

std::shared_ptr<DETAIL::FTRenderCache> FontFaceCache::glyphSet(const FontFaceKey& key, std::int32_t pixelSize,
                                                               bool hinting,
                                                               std::span<const std::uint8_t> constantBytes) {
    return glyphSetAdding(key, pixelSize, hinting, constantBytes);
}

template <typename Bytes>
std::shared_ptr<DETAIL::FTRenderCache> FontFaceCache::glyphSetAdding(const FontFaceKey& key, std::int32_t pixelSize,
                                                                     bool hinting, Bytes&& bytes) {
    auto found = m_faces.find(key);
    // The first bytes stored for a key win; those passed for a known key are ignored.
    if (found == m_faces.end()) {
        FaceEntry entry;
        entry.bytes = std::make_shared<const DETAIL::FontFileBytes>(std::forward<Bytes>(bytes));
        found = m_faces.emplace(key, std::move(entry)).first;
    }
    return glyphSetOf(found->second, pixelSize, hinting);
}

std::shared_ptr<DETAIL::FTRenderCache> FontFaceCache::glyphSetOf(FaceEntry& face, std::int32_t pixelSize,
                                                                 bool hinting) {
    const SizeKey sizeKey{pixelSize, hinting};
    if (const auto found = face.glyphSets.find(sizeKey); found != face.glyphSets.end()) {
        if (auto live = found->second.lock())
            return live;
        // The dead reference has to go, as emplace below would not replace an entry under the same
        // size key.
        face.glyphSets.erase(found);
    }
    if (!m_library)
        m_library = std::make_shared<DETAIL::FreeTypeLibrary>();
    auto glyphSet = DETAIL::FTRenderCache::open(m_library, face.bytes, pixelSize, hinting);
    // A failed open is not recorded, so a later request tries again.
    if (glyphSet)
        face.glyphSets.emplace(sizeKey, glyphSet);
    return glyphSet;
}

// One cache for the whole process, built on the first call.
FontFaceCache& freeTypeLibrary() {
    static FontFaceCache cache;
    return cache;
}

// A separate cache owned by the caller, sharing no entries with the process-wide one.
std::unique_ptr<FontFaceCache> createFreeTypeHolder() {
    return std::make_unique<FontFaceCache>();
}

} // namespace OV::UIA
