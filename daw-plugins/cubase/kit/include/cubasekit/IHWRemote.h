#pragma once

// The remote surface: what a host calls on it (IHWRemote) and the host services it uses (IRemoteHost, the surface
// builder and its element groups).

#include "cubasekit/InterfaceIds.h"

namespace Steinberg {

// How an element is bound to MIDI: status byte (0xB0 a control change, 0x04 a text element), channel byte (0-15),
// number.
struct ElementBinding {
    uint8 status = 0;
    uint8 channel = 0;
    uint16 number = 0;
    friend bool operator==(const ElementBinding&, const ElementBinding&) = default;
};

// An element as the surface declares it to the host; the host keeps maximum and flags as given.
struct ElementDeclaration {
    const char* name = nullptr;
    ElementBinding binding;
    int32 maximum = 0;
    int32 flags = 0;
};

// A function the user maps to a host key command.
struct UserFunction {
    const char* name = nullptr;
    const char* category = nullptr;
    const char* command = nullptr;
};

// A group of elements bound to one host section (a mixer bank, quick controls, a wheel).
class IElementGroup : public IRootInterface {
public:
    virtual void bindParameter(const char* layer, const char* element, const char* parameter) = 0;
    virtual void bindGroupCommand(const char* layer, const char* element, const char* command, int32 flags) = 0;
    virtual void setGroupDefault(const char* name) = 0;

protected:
    ~IElementGroup() = default;
};

// The host's builder of one surface. Channel -1 names the section itself, -2 the selected channel; value and
// command flags are the host's, kept as given.
class ISurfaceBuilder {
public:
    virtual void addLayer(const char* name) = 0;
    virtual void bindValue(const char* layer, const char* element, const char* section, int32 channel,
                           const char* value, int32 flags) = 0;
    virtual void bindCommand(const char* layer, const char* element, const char* category, const char* command,
                             int32 flags) = 0;
    // A new group (one reference for the caller); kind and name as the host files it, count elements, the bank
    // it follows (-1 none); null when the host cannot make it.
    virtual IElementGroup* addGroup(const char* kind, const char* name, int32 count, int32 bank, int32 options) = 0;

protected:
    ~ISurfaceBuilder() = default;
};

// The host of one remote device, as the surface sees it. Text buffers are filled with a zero-terminated text.
class IRemoteHost {
public:
    virtual void setOption(uint32 code, int32 value) = 0;
    // The builder of the named surface, kept by the host for the device's life; null when the host has none.
    virtual ISurfaceBuilder* createSurface(const char* name, int32 a, int32 b) = 0;
    virtual void declareUserFunctions(const UserFunction* functions, int32 count) = 0;
    virtual void declareElement(const ElementDeclaration& element) = 0;
    virtual int32 findElement(const char* name) = 0; // -1 for no element of that name
    virtual bool getElementBinding(int32 handle, ElementBinding& binding) = 0;
    virtual bool getValueDisplayText(int32 handle, char* buffer, int32 size) = 0;
    // A bank of host texts (kind, channel count, text size, first channel, step, section -1 for the current one);
    // its handle, -1 when the host makes none.
    virtual int32 createBank(int32 kind, int32 count, int32 textSize, int32 first, int32 step, int32 section) = 0;
    virtual bool getBankText(int32 bank, int32 index, char* buffer, int32 size) = 0;
    // One system-exclusive message: exactly the count bytes from start.
    virtual void sendSysex(const uint8* start, int32 count) = 0;
    virtual void sendShortMessage(uint8 status, uint8 data1, uint8 data2) = 0;
    // The host's own handling: of an input value, of activation, deactivation and a value change.
    virtual void applyElementInput(int32 handle, int32 value) = 0;
    virtual bool activate() = 0;
    virtual bool deactivate() = 0;
    virtual void handleValueChange(const ElementBinding& binding, int32 handle, int32 value) = 0;

protected:
    ~IRemoteHost() = default;
};

class IHWRemote : public IRootInterface {
public:
    static constexpr TUID iid = InterfaceIds::kHWRemote;
    // Builds the surface on the host; false when the host was refused.
    virtual bool createSurface(IRemoteHost* host, int32 a, int32 b) = 0;
    virtual bool activate() = 0;
    virtual bool deactivate() = 0;
    virtual void onElementInput(int32 handle, int32 value) = 0;
    virtual void onValueChange(const ElementBinding& binding, int32 handle, int32 value) = 0;
    virtual void onTextChange(const char* text, int32 number, int32 bank) = 0;
    virtual void onLayerChange(const char* name) = 0;
    virtual void onIdle() = 0;

protected:
    ~IHWRemote() = default;
};

} // namespace Steinberg
