#pragma once

#include "OV/GP/FileStorage.h"
#include "OV/GP/Stream.h"

#include <memory>

namespace OV::GP {

// A stream over its own file storage. It can hold one further object, deleted together with the stream.
class FileStream : public FileStreamBase<Stream> {
public:
    FileStream() : FileStreamBase<Stream>(std::make_unique<FileStorage>()) {}

    // The stream's file storage; null once the storage was released.
    FileStorage* fileStorage() const { return static_cast<FileStorage*>(storage()); }

    // Keeps the object until the stream is deleted; a second call replaces (and deletes) the first object.
    template <class T> void holdObject(std::unique_ptr<T> object) { m_held = std::shared_ptr<T>(std::move(object)); }

private:
    std::shared_ptr<void> m_held;
};

} // namespace OV::GP
