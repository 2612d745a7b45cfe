#include "OV/GP/Region.h"
#include "OV/GP/RegularAllocator.h"

#include <mutex>

namespace OV::GP {

namespace DA {

DETAIL::RegularAllocatorSettings RegularAllocator::regionNodeSettings() {
    DETAIL::RegularAllocatorSettings settings;
    settings.nodeSize = sizeof(RegionNode);
    settings.firstSlotsPerBlock = 8192;
    settings.maxSlotsPerBlock = 6710886;
    settings.alignment = 0;
    return settings;
}

bool RegularAllocator::start() {
    std::lock_guard lock(mutex());
    if (!isConfigured()) {
        configureUnlocked(regionNodeSettings());
        addBlockUnlocked();
    }
    ++m_users;
    return true;
}

void RegularAllocator::stop() {
    std::lock_guard lock(mutex());
    if (m_users == 0)
        return;
    if (--m_users == 0)
        releaseAllUnlocked();
}

void* RegularAllocator::allocateRegionNode() {
    std::lock_guard lock(mutex());
    // A region used before the pool was started still gets its node from the pool.
    if (!isConfigured())
        configureUnlocked(regionNodeSettings());
    return allocateNodeUnlocked();
}

int RegularAllocator::users() const {
    std::lock_guard lock(mutex());
    return m_users;
}

RegularAllocator& regionNodePool() {
    static RegularAllocator pool;
    return pool;
}

} // namespace DA

void freeRegionNode(RegionNode* node) {
    if (node != nullptr)
        DA::regionNodePool().deallocate(node);
}

bool startRegionPool() {
    return DA::regionNodePool().start();
}

void stopRegionPool() {
    DA::regionNodePool().stop();
}

} // namespace OV::GP
