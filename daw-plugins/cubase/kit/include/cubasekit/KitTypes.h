#pragma once

// The remote-device kit's basic types: result codes, 16-byte identifiers, the root interface every kit object
// answers, and a reference-holding pointer for kit objects.
//
// The kit is the contract between a DAW host and its remote-device plug-ins. Host and plug-in are built by the
// same compiler here, so the interfaces are plain abstract classes; objects that cross the boundary with a lifetime
// of their own are reference counted through the root interface.

#include <array>
#include <cstdint>
#include <utility>

namespace Steinberg {

using int32 = std::int32_t;
using uint32 = std::uint32_t;
using uint16 = std::uint16_t;
using uint8 = std::uint8_t;
using tresult = std::int32_t;
using FIDString = const char*;

inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = 0;
inline constexpr tresult kResultFalse = 1;
// An interface that the object does not offer.
inline constexpr tresult kNoInterface = static_cast<tresult>(0x80004002u);
// A host interface the call needs is missing.
inline constexpr tresult kHostInterfaceMissing = static_cast<tresult>(0x8000FFFFu);

// A 16-byte identifier of an interface or a class.
struct TUID {
    std::array<uint8, 16> bytes{};
    friend bool operator==(const TUID&, const TUID&) = default;
};

// An identifier spelled as exactly sixteen characters, so that ids read well in code and transcripts.
consteval TUID makeTUID(const char (&text)[17]) {
    TUID id;
    for (int i = 0; i < 16; ++i) {
        id.bytes[i] = static_cast<uint8>(text[i]);
    }
    return id;
}

// Four-character codes, the first character in the most significant byte.
consteval uint32 fourCharCode(const char (&text)[5]) {
    return (uint32(uint8(text[0])) << 24) | (uint32(uint8(text[1])) << 16) | (uint32(uint8(text[2])) << 8) |
           uint32(uint8(text[3]));
}

// The root of every reference-counted kit object.
class IRootInterface {
public:
    // Answers kResultOk and a referenced view of the object for an interface it offers, else kNoInterface and a
    // null pointer.
    virtual tresult queryInterface(const TUID& iid, void** object) = 0;
    virtual uint32 addRef() = 0;
    // Destroys the object when the count reaches 0.
    virtual uint32 release() = 0;

protected:
    ~IRootInterface() = default;
};

// Holds one reference to a kit object and releases it when it goes.
template <class Interface> class KitPtr {
public:
    KitPtr() = default;
    // Takes over a reference the caller owns (from a create or query call).
    static KitPtr adopt(Interface* object) {
        KitPtr held;
        held.m_object = object;
        return held;
    }
    // Adds a reference of its own.
    static KitPtr share(Interface* object) {
        if (object != nullptr) {
            object->addRef();
        }
        return adopt(object);
    }
    ~KitPtr() { reset(); }
    KitPtr(const KitPtr& other) : m_object(other.m_object) {
        if (m_object != nullptr) {
            m_object->addRef();
        }
    }
    KitPtr& operator=(const KitPtr& other) {
        KitPtr copy(other);
        std::swap(m_object, copy.m_object);
        return *this;
    }
    KitPtr(KitPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    KitPtr& operator=(KitPtr&& other) noexcept {
        KitPtr moved(std::move(other));
        std::swap(m_object, moved.m_object);
        return *this;
    }

    void reset() {
        if (Interface* object = std::exchange(m_object, nullptr)) {
            object->release();
        }
    }
    // For out parameters of create and query calls: releases what is held and hands out the slot.
    Interface** put() {
        reset();
        return &m_object;
    }
    Interface* get() const { return m_object; }
    Interface* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    Interface* m_object = nullptr;
};

// A new reference-counted kit object. Its count starts at 1, that reference is the caller's, and the object deletes
// itself on its last release: the one place kit objects are allocated.
template <class Object, class... Arguments> Object* newKitObject(Arguments&&... arguments) {
    return new Object(std::forward<Arguments>(arguments)...);
}

// Asks the object for an interface; an empty pointer when it does not offer it.
template <class Interface> KitPtr<Interface> queryKitInterface(IRootInterface* object) {
    KitPtr<Interface> result;
    if (object != nullptr) {
        void* view = nullptr;
        if (object->queryInterface(Interface::iid, &view) == kResultOk && view != nullptr) {
            result = KitPtr<Interface>::adopt(static_cast<Interface*>(view));
        }
    }
    return result;
}

} // namespace Steinberg
