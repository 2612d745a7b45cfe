#pragma once

// What a hosted VST3 plug-in sees of its host: the host context (host application, component handler, unit handler
// and the integration standard's host side) that the plug-in instance gives to the component and the controller,
// and the message and attribute-list objects the context creates for the plug-in.

#include "kit/FObject.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace OV::HOSTING {

class EditorBase;
class VST3Parameters;
class VST3Presets;
class VST3Processing;

// The owning plug-in's parts, fetched when a handler needs them; each getter may answer null.
struct VST3HostCallbacks {
    std::function<VST3Presets*()> presets;
    std::function<VST3Parameters*()> parameters;
    std::function<VST3Processing*()> processing;
    std::function<EditorBase*()> editor;
};

class VST3HostContext final : public Steinberg::Vst::IUnitHandler,
                              public Steinberg::Vst::IComponentHandler,
                              public Steinberg::Vst::IHostApplication,
                              public ods::IODS1Host,
                              public Steinberg::FObject {
public:
    VST3HostContext(std::string hostName, VST3HostCallbacks callbacks);

    OV_FOBJECT_REFCOUNT
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override;
    Steinberg::FClassID isA() const override { return "VST3HostContext"; }
    bool isTypeOf(Steinberg::FClassID name, bool includeBases = true) const override;

    // IHostApplication: the first 127 bytes of the host name (cut back to a whole character) as UTF-16.
    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID cid, Steinberg::TUID iid, void** object) override;

    // IComponentHandler.
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

    // IUnitHandler.
    Steinberg::tresult PLUGIN_API notifyUnitSelection(Steinberg::Vst::UnitID unitId) override;
    Steinberg::tresult PLUGIN_API notifyProgramListChange(Steinberg::Vst::ProgramListID listId,
                                                          Steinberg::int32 programIndex) override;

    // The integration standard: "QD" requests go to the editor's request dispatch and answer 1; others 0.
    std::int32_t PLUGIN_API odsHostRequest(std::int32_t code, std::int64_t value, void* pointer) override;

    Steinberg::Vst::IComponentHandler* componentHandler() { return this; }

private:
    std::string m_hostName;
    VST3HostCallbacks m_callbacks;
};

class VST3HostAttributeList final : public Steinberg::FObject, public Steinberg::Vst::IAttributeList {
public:
    OV_FOBJECT_REFCOUNT
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override;
    Steinberg::FClassID isA() const override { return "VST3HostAttributeList"; }

    Steinberg::tresult PLUGIN_API setInt(AttrID id, Steinberg::int64 value) override;
    Steinberg::tresult PLUGIN_API getInt(AttrID id, Steinberg::int64& value) override;
    Steinberg::tresult PLUGIN_API setFloat(AttrID id, double value) override;
    Steinberg::tresult PLUGIN_API getFloat(AttrID id, double& value) override;
    Steinberg::tresult PLUGIN_API setString(AttrID id, const Steinberg::Vst::TChar* string) override;
    // Copies at most sizeInBytes / 2 - 1 characters and a terminating zero.
    Steinberg::tresult PLUGIN_API getString(AttrID id, Steinberg::Vst::TChar* string,
                                            Steinberg::uint32 sizeInBytes) override;
    Steinberg::tresult PLUGIN_API setBinary(AttrID id, const void* data, Steinberg::uint32 sizeInBytes) override;
    Steinberg::tresult PLUGIN_API getBinary(AttrID id, const void*& data, Steinberg::uint32& sizeInBytes) override;

private:
    using Value = std::variant<std::int64_t, double, std::u16string, std::vector<std::uint8_t>>;
    // The value of the id when it holds that kind; null when absent or of another kind.
    template <class Kind> const Kind* find(AttrID id) const;

    std::map<std::string, Value, std::less<>> m_values;
};

class VST3HostMessage final : public Steinberg::FObject, public Steinberg::Vst::IMessage {
public:
    OV_FOBJECT_REFCOUNT
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override;
    Steinberg::FClassID isA() const override { return "VST3HostMessage"; }

    Steinberg::FIDString PLUGIN_API getMessageID() override { return m_id.c_str(); }
    void PLUGIN_API setMessageID(Steinberg::FIDString id) override { m_id = id != nullptr ? id : ""; }
    // The message's own list, created on the first call; no reference is added for the caller.
    Steinberg::Vst::IAttributeList* PLUGIN_API getAttributes() override;

private:
    std::string m_id;
    Steinberg::IPtr<VST3HostAttributeList> m_attributes;
};

// Integration-standard calls into a plug-in through its controller's interface; false without an interface.
ods::IODS1Plugin* queryODSPluginInterface(Steinberg::Vst::IEditController* controller);
bool odsPluginRequest(ods::IODS1Plugin* plugin, std::uint16_t code, void* pointer);
bool odsPluginQuery(ods::IODS1Plugin* plugin, std::uint16_t code, void** pointer, bool* flag);
bool odsPluginSet(ods::IODS1Plugin* plugin, std::uint16_t code, void* pointer, std::int64_t value);

} // namespace OV::HOSTING
