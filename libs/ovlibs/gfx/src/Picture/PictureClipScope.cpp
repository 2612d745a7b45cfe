/*
 * Narrows a picture's clip for the lifetime of a scope, never beyond a clip already active, and
 * then restores the earlier origin and clip.
 */
#include "OV/UIA/PictureClipScope.h"

#include "PictureGeometry.h"

namespace OV::UIA {

PictureClipScope::PictureClipScope(Picture& picture, const PictureRect& rect)
    : m_picture(picture), m_savedOrigin(picture.origin()), m_savedClipActive(picture.clipActive()),
      m_savedClip(picture.clip()) {
    m_picture.setClip(m_savedClipActive ? Geometry::intersect(rect, m_savedClip) : rect);
}

PictureClipScope::~PictureClipScope() {
    // The origin goes first, because setClip limits the rectangle to an area that depends on it.
    m_picture.setOrigin(m_savedOrigin);
    if (m_savedClipActive) {
        m_picture.setClip(m_savedClip);
    } else {
        m_picture.resetClip();
    }
}

} // namespace OV::UIA
