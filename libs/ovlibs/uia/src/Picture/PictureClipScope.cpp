/*
 * Narrows a picture's clip for the lifetime of a scope object, so nested scopes can only shrink
 * it, and restores clip and origin at the end.
 */
#include "OV/UIA/PictureClipScope.h"

#include "PictureGeometry.h"

namespace OV::UIA {

PictureClipScope::PictureClipScope(Picture& picture, const PictureRect& rect)
    : picture_(picture), savedOrigin_(picture.origin()), savedClipActive_(picture.clipActive()),
      savedClip_(picture.clip()) {
    picture_.setClip(savedClipActive_ ? Geometry::intersect(rect, savedClip_) : rect);
}

PictureClipScope::~PictureClipScope() {
    // The origin comes first: the saved clip is expressed in its coordinates, and setOrigin()
    // would shift a clip restored earlier.
    picture_.setOrigin(savedOrigin_);
    if (savedClipActive_) {
        picture_.setClip(savedClip_);
    } else {
        picture_.resetClip();
    }
}

} // namespace OV::UIA
