#pragma once

// The kit's reference-counted object base: an atomic count starting at 1, the FUnknown, IDependent and FObject
// answers of an interface query, and class names for type checks. Objects that add interfaces derive from it and
// from those interfaces, answer their own interfaces first and pass the rest here; OV_FOBJECT_REFCOUNT gives them
// the one count for every interface part.

#include "KitInterfaces.h"

#include <atomic>

namespace Steinberg {

// A class name as the type checks take it.
using FClassID = const char*;

class FObject : public IDependent {
public:
    FObject() = default;
    FObject(const FObject&) = delete;
    FObject& operator=(const FObject&) = delete;
    virtual ~FObject() = default;

    uint32 PLUGIN_API addRef() override;
    // Deletes the object when the count reaches 0.
    uint32 PLUGIN_API release() override;
    tresult PLUGIN_API queryInterface(const TUID iid, void** object) override;
    void PLUGIN_API update(FUnknown*, int32) override {}

    // The class name; isA(name) and isTypeOf(name, includeBases) compare with it (and with the bases' names when
    // includeBases).
    virtual FClassID isA() const { return "FObject"; }
    bool isA(FClassID name) const { return isTypeOf(name, true); }
    virtual bool isTypeOf(FClassID name, bool includeBases = true) const;
    uint32 refCount() const { return m_refCount.load(); }

    static const FUID iid;

protected:
    static bool classIdsEqual(FClassID a, FClassID b);

private:
    std::atomic<uint32> m_refCount{1};
};

} // namespace Steinberg

#define OV_FOBJECT_REFCOUNT                                                                                            \
    ::Steinberg::uint32 PLUGIN_API addRef() override {                                                                 \
        return ::Steinberg::FObject::addRef();                                                                         \
    }                                                                                                                  \
    ::Steinberg::uint32 PLUGIN_API release() override {                                                                \
        return ::Steinberg::FObject::release();                                                                        \
    }
