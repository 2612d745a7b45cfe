#include "OV/QHL2/PictureResources.h"

#include "OV/GP/ResourceStream.h"
#include "OV/UIA/Picture.h"
#include "OV/UIA/PictureFile.h"

#include <mutex>

namespace OV::QHL2 {

bool loadPNGResource(UIA::Picture& picture, int32_t id) {
    static std::mutex decoding;
    std::lock_guard<std::mutex> guard(decoding);
    const std::unique_ptr<GP::ResourceStream> stream = UIA::openResourceStream(id, "PNG", 1);
    return stream != nullptr && picture.loadPNG(*stream, false);
}

} // namespace OV::QHL2
