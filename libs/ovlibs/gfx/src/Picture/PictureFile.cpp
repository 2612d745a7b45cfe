/*
 * Tries the PNG, JPEG and TGA decoders in turn on a stream, opens resources of the module as
 * streams, and derives the file name of a scaled picture variant.
 */
#include "OV/UIA/PictureFile.h"

#include "OV/GP/KnownFolders.h"
#include "OV/GP/ModuleHandle.h"
#include "OV/GP/ResourceStream.h"
#include "OV/GP/Storage.h"
#include "OV/UIA/Picture.h"

#include <filesystem>

namespace OV::UIA {

bool Picture::load(GP::Stream& stream, bool detectTransparency) {
    GP::IStorage* storage = stream.storage();
    const std::int64_t start = storage != nullptr ? storage->position() : 0;
    // A failed decoder has already consumed input. The next one must start at the same position,
    // which is not 0 when the picture sits inside a larger stream.
    auto rewind = [&] {
        if (storage != nullptr) {
            storage->seek(start, GP::kSeekFromStart);
        }
    };
    if (loadPNG(stream, detectTransparency)) {
        return true;
    }
    rewind();
    if (loadJPEG(*this, stream, detectTransparency)) {
        return true;
    }
    rewind();
    return loadTGA(stream, detectTransparency);
}

std::unique_ptr<GP::ResourceStream> openResourceStream(std::int32_t number, std::string_view type,
                                                       std::int32_t byteOrder) {
    auto stream = std::make_unique<GP::ResourceStream>();
    if (!stream->openPEResource(GP::moduleHandle(), number, type)) {
        return nullptr;
    }
    stream->setByteOrder(byteOrder);
    return stream;
}

std::string scaledPictureName(const std::string& name, float scale) {
    if (scale == 1.0f) {
        return name;
    }
    const std::filesystem::path path(name);
    const std::string variant = path.stem().string() + "@2x" + path.extension().string();
    return (path.parent_path() / variant).string();
}

} // namespace OV::UIA
