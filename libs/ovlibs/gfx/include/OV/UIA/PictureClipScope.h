#pragma once

#include "OV/UIA/Picture.h"

namespace OV::UIA {

// Narrows a picture's clip for one drawing step: the clip becomes rect, or rect intersected with the clip already
// set. When the scope ends the picture gets its origin and its clip (or no clip) back.
class PictureClipScope {
public:
    PictureClipScope(Picture& picture, const PictureRect& rect);
    ~PictureClipScope();
    PictureClipScope(const PictureClipScope&) = delete;
    PictureClipScope& operator=(const PictureClipScope&) = delete;

private:
    Picture& m_picture;
    PicturePoint m_savedOrigin;
    bool m_savedClipActive;
    PictureRect m_savedClip;
};

} // namespace OV::UIA
