#pragma once

// The plug-in factory a module hands its host: the module's vendor record, its classes and their creation.

#include "cubasekit/InterfaceIds.h"

namespace Steinberg {

struct PFactoryInfo {
    static constexpr int32 kURLSize = 256;
    static constexpr int32 kEmailSize = 128;
    static constexpr int32 kNameSize = 64;
    char vendor[kNameSize]{};
    char url[kURLSize]{};
    char email[kEmailSize]{};
    int32 flags = 0;
};

struct PClassInfo {
    static constexpr int32 kManyInstances = 0x7FFFFFFF;
    static constexpr int32 kCategorySize = 32;
    static constexpr int32 kNameSize = 64;
    TUID cid{};
    int32 cardinality = 0;
    char category[kCategorySize]{};
    char name[kNameSize]{};
};

// A class record with the factory's vendor beside it.
struct PClassInfo2 {
    PClassInfo info;
    char vendor[PFactoryInfo::kNameSize]{};
};

class IPluginFactory : public IRootInterface {
public:
    static constexpr TUID iid = InterfaceIds::kPluginFactory;
    virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32 countClasses() = 0;
    virtual tresult getClassInfo(int32 index, PClassInfo* info) = 0;
    // A new object of the class, viewed through the interface (one reference for the caller); kNoInterface when
    // the object does not offer it, kResultFalse for a class the factory does not make.
    virtual tresult createInstance(const TUID& cid, const TUID& iid, void** object) = 0;

protected:
    ~IPluginFactory() = default;
};

class IPluginFactory2 : public IPluginFactory {
public:
    static constexpr TUID iid = InterfaceIds::kPluginFactory2;
    virtual tresult getClassInfo2(int32 index, PClassInfo2* info) = 0;

protected:
    ~IPluginFactory2() = default;
};

class IPluginFactory3 : public IPluginFactory2 {
public:
    static constexpr TUID iid = InterfaceIds::kPluginFactory3;
    // The host's context object, kept (with a reference) for the factory's classes.
    virtual tresult setHostContext(IRootInterface* context) = 0;

protected:
    ~IPluginFactory3() = default;
};

} // namespace Steinberg
