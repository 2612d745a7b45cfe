#pragma once

// The driver pool: every allocation carries the tag 'VRDX' and the pool type of the build. Tests can make
// allocations fail.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace OV::Drivers {

inline constexpr uint32_t kPoolTag =
    uint32_t('V') | (uint32_t('R') << 8) | (uint32_t('D') << 16) | (uint32_t('X') << 24);
inline constexpr uint32_t kNonPagedPool = 0;
inline constexpr uint32_t kNonPagedPoolNx = 512;
inline constexpr uint32_t kMdlMappingNoExecute = 0x40000000;

uint32_t poolType();
uint32_t mdlNoExecuteFlag();
void setPoolType(uint32_t type, uint32_t mdlFlag);

// Null when the allocation fails (or a test made it fail).
void* poolAllocate(size_t bytes);
void poolFree(void* block);

struct PoolDeleter {
    template <typename T> void operator()(T* object) const {
        object->~T();
        poolFree(object);
    }
};
template <typename T> using PoolPtr = std::unique_ptr<T, PoolDeleter>;

// For the life of the object, allocations after the first `succeeding` ones fail.
class ScopedPoolFailure {
public:
    explicit ScopedPoolFailure(size_t succeeding = 0);
    ~ScopedPoolFailure();
    ScopedPoolFailure(const ScopedPoolFailure&) = delete;
    ScopedPoolFailure& operator=(const ScopedPoolFailure&) = delete;
};

} // namespace OV::Drivers
