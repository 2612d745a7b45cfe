#include "OV/GP/Storage.h"

namespace OV::GP {

IStorage::~IStorage() = default;

bool IStorage::isOpen() const {
    return m_state != kStorageClosed;
}

std::int64_t IStorage::bytesRemaining() {
    return -1;
}

void IStorage::markError() {
    if (m_state != kStorageClosed) {
        m_state = kStorageError;
    }
}

} // namespace OV::GP
