#pragma once

// A part of an object that is built the first time any thread uses it, exactly once, and then stays until the object
// goes. The screen drawers keep their fonts and pictures this way: a controller model and its drawers exist from
// the start of the service, their pictures only once the device shows something.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace OV::QHL2 {

template <class Part> class BuiltOnFirstUse {
public:
    using Builder = std::function<std::unique_ptr<Part>()>;

    explicit BuiltOnFirstUse(Builder build) : m_build(std::move(build)) {}
    BuiltOnFirstUse(const BuiltOnFirstUse&) = delete;
    BuiltOnFirstUse& operator=(const BuiltOnFirstUse&) = delete;

    // The part, built now when this is its first use. Other threads that use it meanwhile wait for the build.
    Part& get() const {
        std::call_once(m_once, [this] {
            m_part = m_build();
            m_built.store(true, std::memory_order_release);
        });
        return *m_part;
    }
    Part& operator*() const { return get(); }
    Part* operator->() const { return &get(); }

    // Builds the part (on its first use) and answers what it was given: for what goes with the part, such as the
    // mutex a caller takes before it uses the part.
    template <class Other> Other& afterBuilding(Other& other) const {
        get();
        return other;
    }

    bool isBuilt() const { return m_built.load(std::memory_order_acquire); }

private:
    Builder m_build;
    mutable std::once_flag m_once;
    mutable std::unique_ptr<Part> m_part;
    mutable std::atomic<bool> m_built{false};
};

} // namespace OV::QHL2
