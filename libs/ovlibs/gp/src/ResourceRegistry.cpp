#include "OV/GP/ResourceRegistry.h"

#include <atomic>
#include <mutex>
#include <stdexcept>

namespace OV::GP {

namespace {

// The registration a program leaves to the registry's first use. The first use takes the lock and runs it; a use
// from another thread meanwhile waits on the lock, and the registration's own uses (its adds, on the thread that
// holds the lock) go on at once. Once it ran, a use costs one load.
class PendingRegistration {
public:
    void set(void (*registration)()) {
        std::lock_guard lock(m_mutex);
        m_registration.store(registration, std::memory_order_release);
    }

    void runOnce() {
        if (m_registration.load(std::memory_order_acquire) == nullptr) {
            return;
        }
        std::lock_guard lock(m_mutex);
        void (*const registration)() = m_registration.load(std::memory_order_relaxed);
        if (registration == nullptr || m_running) {
            return;
        }
        // Cleared also when the registration throws: it is not run a second time.
        struct Finish {
            PendingRegistration& pending;
            ~Finish() {
                pending.m_running = false;
                pending.m_registration.store(nullptr, std::memory_order_release);
            }
        } finish{*this};
        m_running = true;
        registration();
    }

private:
    std::recursive_mutex m_mutex;
    bool m_running = false; // written and read only under the lock
    std::atomic<void (*)()> m_registration{nullptr};
};

PendingRegistration& pendingRegistration() {
    static PendingRegistration pending;
    return pending;
}

ResourceMapByName& storedMapByName() {
    static ResourceMapByName map;
    return map;
}

ResourceMapById& storedMapById() {
    static ResourceMapById map;
    return map;
}

} // namespace

std::size_t ResourceIdHash::operator()(const ResourceId& key) const {
    constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ULL;
    constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;
    constexpr std::uint64_t kTypeFactor = 0x9E3779B97F4A8000ULL;

    std::uint64_t h = kFnvOffset;
    const auto id = static_cast<std::uint32_t>(key.id);
    for (int shift = 0; shift < 32; shift += 8) {
        h = (h ^ ((id >> shift) & 0xffU)) * kFnvPrime;
    }
    return static_cast<std::size_t>(h + key.type.hash() * kTypeFactor);
}

ResourceMapByName& resourceMapByName() {
    ResourceMapByName& map = storedMapByName();
    pendingRegistration().runOnce();
    return map;
}

ResourceMapById& resourceMapById() {
    ResourceMapById& map = storedMapById();
    pendingRegistration().runOnce();
    return map;
}

namespace ResourceRegistry {

void registerOnFirstUse(void (*registration)()) {
    pendingRegistration().set(registration);
}

void runPendingRegistration() {
    pendingRegistration().runOnce();
}

ResourceMapById::value_type& add(InternedString type, InternedString name, std::int32_t id, ByteRange bytes) {
    ResourceMapByName& byName = resourceMapByName();
    if (byName.contains(name)) {
        throw std::runtime_error("resource already registered");
    }
    byName.emplace(name, bytes);

    ResourceMapById& byId = resourceMapById();
    const ResourceId key{id, type};
    if (byId.contains(key)) {
        throw std::runtime_error("resource already registered");
    }
    return *byId.emplace(key, bytes).first;
}

ByteRange findByName(InternedString name) {
    const ResourceMapByName& byName = resourceMapByName();
    const auto found = byName.find(name);
    if (found == byName.end()) {
        throw std::runtime_error("resource not found");
    }
    return found->second;
}

ByteRange findById(InternedString type, std::int32_t id) {
    const ResourceMapById& byId = resourceMapById();
    const auto found = byId.find(ResourceId{id, type});
    if (found == byId.end()) {
        throw std::runtime_error("resource not found");
    }
    return found->second;
}

} // namespace ResourceRegistry

} // namespace OV::GP
