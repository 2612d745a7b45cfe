#include "OV/GP/Storage.h"

namespace OV::GP {

IStorage::~IStorage() = default;

bool IStorage::isOpen() const {
    return state_ != kStorageClosed;
}

std::int64_t IStorage::bytesRemaining() {
    return -1;
}

void IStorage::markError() {
    if (state_ != kStorageClosed) {
        state_ = kStorageError;
    }
}

} // namespace OV::GP
