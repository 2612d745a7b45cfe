#pragma once

// The kit's implementation of IHWRemote that surfaces derive from: it keeps the reference count and the host, and
// forwards to the host. Every host service is safe to call without a host (nothing happens, a query fails).
// Operations a surface does not override keep the host's default behaviour.

#include "cubasekit/IHWRemote.h"

#include <atomic>
#include <string>

namespace Steinberg {

class HWRemoteBase : public IHWRemote {
public:
    HWRemoteBase() = default;
    virtual ~HWRemoteBase() = default;
    HWRemoteBase(const HWRemoteBase&) = delete;
    HWRemoteBase& operator=(const HWRemoteBase&) = delete;

    tresult queryInterface(const TUID& iid, void** object) override;
    uint32 addRef() override;
    uint32 release() override;

    // The base builds nothing: it keeps the host and answers whether it took it.
    bool createSurface(IRemoteHost* host, int32 a, int32 b) override;
    bool activate() override;
    bool deactivate() override;
    void onElementInput(int32 handle, int32 value) override;
    void onValueChange(const ElementBinding& binding, int32 handle, int32 value) override;
    void onTextChange(const char* text, int32 number, int32 bank) override;
    void onLayerChange(const char* name) override;
    void onIdle() override;

protected:
    // Keeps the host; refuses (false) a null host.
    bool setHost(IRemoteHost* host);
    IRemoteHost* host() const { return m_host; }

    void setHostOption(uint32 code, int32 value);
    ISurfaceBuilder* createHostSurface(const char* name, int32 a, int32 b);
    void declareUserFunctions(const UserFunction* functions, int32 count);
    void declareElement(const ElementDeclaration& element);
    int32 findElement(const char* name);
    bool getElementBinding(int32 handle, ElementBinding& binding);
    // The host's display text of the element's value, read from a buffer of size bytes; false when it has none.
    bool getValueDisplayText(int32 handle, std::string& text, int32 size);
    int32 createBank(int32 kind, int32 count, int32 textSize, int32 first, int32 step, int32 section);
    // The bank's text, read from a buffer of size bytes; empty when the host gives none.
    std::string getBankText(int32 bank, int32 index, int32 size);
    void sendSysex(const uint8* start, int32 count);
    void sendShortMessage(uint8 status, uint8 data1, uint8 data2);
    void applyElementInput(int32 handle, int32 value);

private:
    std::atomic<uint32> m_refCount{1};
    IRemoteHost* m_host = nullptr;
};

} // namespace Steinberg
