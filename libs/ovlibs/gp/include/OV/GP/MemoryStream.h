#pragma once

#include "OV/GP/MemoryStorage.h"
#include "OV/GP/Stream.h"

#include <memory>

namespace OV::GP {

// A stream over its own memory storage.
class MemoryStream : public MemoryStreamBase<Stream> {
public:
    MemoryStream() : MemoryStreamBase<Stream>(std::make_unique<MemoryStorage>()) {}

    // The stream's memory storage; null once the storage was released.
    MemoryStorage* memoryStorage() const { return static_cast<MemoryStorage*>(storage()); }
};

} // namespace OV::GP
