/*
 * Answers a picture for a scale from the cache, then from the loader at that scale, then by
 * resizing the scale 1 picture, while resolvedAt remembers its last answer in front of that chain.
 */
#include "OV/QWL/LazyPicture.h"

#include "OV/UIA/Picture.h"

namespace OV::QWL {

std::shared_ptr<UIA::Picture> LazyPicture::load(float scale) const {
    if (!m_loader)
        return nullptr;
    std::shared_ptr<UIA::Picture> picture = m_loader(scale);
    // A null answer is not stored, so the cache never hides a failed load.
    if (picture)
        m_cache[scale] = picture;
    return picture;
}

std::shared_ptr<UIA::Picture> LazyPicture::resolve(float scale) const {
    if (const auto cached = m_cache.find(scale); cached != m_cache.end())
        return cached->second;
    if (std::shared_ptr<UIA::Picture> picture = load(scale))
        return picture;
    std::shared_ptr<UIA::Picture> base;
    // The scale 1 picture stays cached too, so several missing scales share one base.
    if (const auto cached = m_cache.find(1.0f); cached != m_cache.end())
        base = cached->second;
    else
        base = load(1.0f);
    if (!base)
        return nullptr;
    std::shared_ptr<UIA::Picture> resized(base->scaled(scale, false));
    m_cache[scale] = resized;
    return resized;
}

const UIA::Picture* LazyPicture::resolvedAt(float scale) const {
    if (m_last != nullptr && m_lastScale == scale)
        return m_last;
    // Every picture resolve answers is kept in the cache, so the pointer stays valid with this object.
    const std::shared_ptr<UIA::Picture> picture = resolve(scale);
    m_lastScale = scale;
    m_last = picture.get();
    return m_last;
}

} // namespace OV::QWL
