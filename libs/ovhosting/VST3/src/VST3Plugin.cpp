/*
 * Loads a VST3 module, creates the component and its controller, and joins them into one hosted
 * plug-in. Construction has a fixed order: create and initialize, connect the two sides through
 * proxies, copy the component's state to the controller, then build the parts that work through
 * this object. The raw interface pointers each own one reference, which tearDown gives back. A
 * constructor that fails and the destructor both end in tearDown, which therefore copes with a
 * half-built plug-in.
 */
#include "OV/HOSTING/VST3/VST3Plugin.h"

#include "OV/HOSTING/PluginDescriptor.h"
#include "OV/HOSTING/VST3/VST3Editor.h"
#include "OV/HOSTING/VST3/VST3Modules.h"
#include "VST3ConnectionProxy.h"
#include "VST3HostContext.h"
#include "VST3Parts.h"
#include "VST3Processing.h"
#include "kit/BufferStream.h"
#include "kit/ClassIdText.h"
#include "kit/Module.h"

#include <algorithm>

namespace OV::HOSTING {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// The category under which a VST3 factory lists its processors; controller classes are listed
// under another.
constexpr const char* kAudioModuleClass = "Audio Module Class";
constexpr std::uint16_t kODSCodeNegotiate = 0x20;

// A non-null result carries a reference that the caller must give back, through releaseRaw or by
// wrapping it in owned.
template <class Interface> Interface* queryRaw(FUnknown* object) {
    if (object == nullptr)
        return nullptr;
    void* answer = nullptr;
    if (object->queryInterface(Interface::iid, &answer) != kResultOk)
        return nullptr;
    return static_cast<Interface*>(answer);
}

// Takes the pointer by reference and clears it, so releasing the same member twice does nothing
// the second time.
template <class Interface> void releaseRaw(Interface*& object) {
    if (object != nullptr)
        object->release();
    object = nullptr;
}

bool isZero(const VST3UID::ClassId& id) {
    return std::all_of(id.begin(), id.end(), [](std::uint8_t byte) { return byte == 0; });
}

// {"Fx", "Delay"} becomes "Fx|Delay".
std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : "|") + part;
    return text;
}

// Whether the factory's audio-module class of that id names "Instrument" among its sub-categories; false without
// such a class.
bool classIsInstrument(const std::vector<VST3::Hosting::ClassInfo>& classes, const VST3UID::ClassId& id) {
    return std::any_of(classes.begin(), classes.end(), [&](const VST3::Hosting::ClassInfo& info) {
        // Searches the joined text, so "Instrument" counts at any place in the list, as in
        // "Instrument|Synth".
        return info.id == id && info.category == kAudioModuleClass &&
               joined(info.subCategories).find("Instrument") != std::string::npos;
    });
}

} // namespace

// ---- connection proxy

tresult PLUGIN_API VST3ConnectionProxy::queryInterface(const TUID queried, void** object) {
    if (FUnknownPrivate::iidEqual(queried, IConnectionPoint::iid)) {
        // The caller receives a counted reference, as queryInterface requires.
        addRef();
        *object = static_cast<IConnectionPoint*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(queried, object);
}

// Puts the proxy between two connection points: the source gets this object as its peer, and what
// it sends arrives in notify and goes on to m_peer. A proxy serves one peer at a time.
tresult PLUGIN_API VST3ConnectionProxy::connect(IConnectionPoint* other) {
    if (other == nullptr)
        return kInvalidArgument;
    if (m_peer)
        return kResultFalse;
    // Set before the source is connected, because the source may send messages from inside
    // connect, and notify refuses them without a peer.
    m_peer = other;
    const tresult answer = m_source->connect(this);
    if (answer != kResultOk)
        m_peer = nullptr;
    return answer;
}

tresult PLUGIN_API VST3ConnectionProxy::disconnect(IConnectionPoint* other) {
    if (other == nullptr || other != m_peer.get())
        return kInvalidArgument;
    // The peer is kept until the source has let go, so a message sent during the disconnect is
    // still delivered.
    m_source->disconnect(this);
    m_peer = nullptr;
    return kResultOk;
}

tresult PLUGIN_API VST3ConnectionProxy::notify(IMessage* message) {
    return m_peer ? m_peer->notify(message) : kResultFalse;
}

// ---- plug-in

VST3Plugin::VST3Plugin(const PluginDescriptor& descriptor, const HostIdentity& host) {
    // The callbacks look the parts up when they are called. A plug-in calling the host during
    // construction gets null for a part that is not built yet.
    VST3HostCallbacks callbacks{[this] { return m_presets.get(); }, [this] { return m_parameters.get(); },
                                [this] { return m_processing.get(); },
                                [this]() -> EditorBase* { return m_editor.get(); }};
    // take() moves the first reference into the raw member; tearDown releases it.
    m_hostContext = owned(new VST3HostContext(host.productText, std::move(callbacks))).take();
    try {
        // A descriptor of another plug-in format makes the cast throw std::bad_cast, which the
        // handler below cleans up like any other failure.
        const auto& id = dynamic_cast<const VST3UID&>(descriptor.identifier());
        setUpComponent(descriptor.path, id.cid);
        connect();
        transferState();
        // Comes last because the parts read the controller while they are built, by then connected
        // and holding the component's state.
        createParts();
    } catch (...) {
        // A constructor that throws gets no destructor call, so the cleanup happens here. False
        // leaves out terminate(), as the failure may have come before initialize() succeeded.
        tearDown(false);
        throw;
    }
}

VST3Plugin::~VST3Plugin() {
    if (m_module)
        tearDown(true);
}

void VST3Plugin::setUpComponent(const std::filesystem::path& path, const VST3UID::ClassId& requested) {
    m_modulePath = path;
    // Takes one use in the module cache, which tearDown gives back under m_modulePath. If this
    // throws, m_module stays empty and there is no use to give back.
    m_module = VST3Modules::getModule(path);
    const VST3::Hosting::PluginFactory& factory = m_module->getFactory();
    m_factory = factory.get();
    m_factory->addRef();
    const std::vector<VST3::Hosting::ClassInfo> classes = factory.classInfos();
    m_classId = requested;
    // A zero id asks for the first audio class in the factory's order. If there is none, the id
    // stays zero and goes to createInstance as it is.
    if (isZero(m_classId)) {
        const auto first = std::find_if(classes.begin(), classes.end(),
                                        [](const auto& info) { return info.category == kAudioModuleClass; });
        m_classId = first != classes.end() ? first->id : VST3UID::ClassId{};
    }
    for (const auto& info : classes) {
        // The first class with this id that has a name supplies it; later ones are ignored.
        if (info.id == m_classId && m_name.empty())
            m_name = info.name;
    }
    m_isInstrument = classIsInstrument(classes, m_classId);
    m_vendor = factory.info().vendor;
    const std::string idText = VST3::classIdText(m_classId);

    void* object = nullptr;
    // A factory that reports success but hands out no object is treated as a failure too.
    if (m_factory->createInstance(reinterpret_cast<FIDString>(m_classId.data()), IComponent::iid, &object) !=
            kResultOk ||
        object == nullptr)
        throw plugin_error("Failed to select component from VST3 plugin for UID: '" + idText + "'.");
    m_component = static_cast<IComponent*>(object);
    m_audioProcessor = queryRaw<IAudioProcessor>(m_component);
    if (m_component->initialize(static_cast<IComponentHandler*>(m_hostContext)) != kResultOk)
        throw plugin_error("Failed to initialize m_component with IComponentHandler using VST3HostContext.");
    object = nullptr;
    // A component that is its own controller answers here. It was initialized above, so it is not
    // initialized again, and m_controller holds a second reference to the same object.
    if (m_component->queryInterface(IEditController::iid, &object) == kResultOk) {
        if (object == nullptr)
            throw plugin_error("Failed to setComponentHandler().");
        m_controller = static_cast<IEditController*>(object);
        m_controller->setComponentHandler(m_hostContext);
    }
    if (m_controller == nullptr)
        createSeparateController();
    m_unitInfo = queryRaw<IUnitInfo>(m_controller);
    m_midiMapping = queryRaw<IMidiMapping>(m_controller);
    m_odsInterface = queryODSPluginInterface(m_controller);
    // Needs m_odsInterface and m_vendor, both set above.
    negotiateODS();
}

// Creates the controller from the class id that the component names. Unlike for a combined
// component, a refused component handler is an error here.
void VST3Plugin::createSeparateController() {
    TUID raw{};
    if (m_component->getControllerClassId(raw) != kResultOk)
        throw plugin_error("Failed to get ClassId for an editController.");
    VST3UID::ClassId id{};
    std::copy(std::begin(raw), std::end(raw), id.begin());
    const std::string idText = VST3::classIdText(id);
    // A component can report success without naming a controller class; a zero id is caught before
    // the factory is asked for it.
    if (isZero(id))
        throw plugin_error("The ClassId '" + idText + "' is invalid.");
    void* object = nullptr;
    if (m_factory->createInstance(raw, IEditController::iid, &object) != kResultOk || object == nullptr)
        throw plugin_error("Failed to create instance of EditController for uid '" + idText + "' is invalid.");
    m_controller = static_cast<IEditController*>(object);
    // Tells tearDown that the controller is an object of its own and needs its own terminate().
    m_separateController = true;
    if (m_controller->initialize(static_cast<IComponentHandler*>(m_hostContext)) != kResultOk)
        throw plugin_error("Failed to initialize m_controller with IComponentHandler using VST3HostContext.");
    if (m_controller->setComponentHandler(m_hostContext) != kResultOk)
        throw plugin_error("Failed to set component handler.");
}

void VST3Plugin::negotiateODS() {
    void* pointer = nullptr;
    bool flag = false;
    bool accepted = false;
    if (odsPluginQuery(m_odsInterface, kODSCodeNegotiate, &pointer, &flag)) {
        std::int64_t record = 1;
        accepted = odsPluginRequest(m_odsInterface, kODSCodeNegotiate, &record);
        // The query fills in the flag, which decides whether an accepted request is followed by a
        // set call.
        if (accepted && flag) {
            std::int64_t sent = 1;
            odsPluginSet(m_odsInterface, kODSCodeNegotiate, &sent, 8);
        }
    }
    m_isODSPlugin = m_vendor.starts_with(makerName());
    // Either is enough: a plug-in whose vendor text starts with makerName() counts as active even
    // when the request was not accepted.
    m_isODSActive = accepted || m_isODSPlugin;
    m_supportsOVSound = checkOVSoundSupport();
}

void VST3Plugin::connect() {
    if (m_component == nullptr || m_controller == nullptr)
        return;
    IPtr<IConnectionPoint> componentPoint = owned(queryRaw<IConnectionPoint>(m_component));
    IPtr<IConnectionPoint> controllerPoint = owned(queryRaw<IConnectionPoint>(m_controller));
    // Connection points are optional in VST3; without both, the two sides simply stay unconnected.
    if (!componentPoint || !controllerPoint)
        return;
    // Each proxy is built around the sender and connected to the receiver, so this one carries the
    // component's messages to the controller and the next one those going back.
    m_componentProxy = owned(new VST3ConnectionProxy(componentPoint)).take();
    m_controllerProxy = owned(new VST3ConnectionProxy(controllerPoint)).take();
    // The way back is opened only if the first one succeeded. A refusal raises no error.
    if (m_componentProxy->connect(controllerPoint) == kResultOk)
        m_controllerProxy->connect(componentPoint);
}

void VST3Plugin::transferState() {
    if (m_controller == nullptr)
        return;
    IPtr<BufferStream> stream = owned(new BufferStream);
    // Writing left the position at the end of the state, so without the seek the controller would
    // find nothing to read. If either step fails, the controller keeps the values it has.
    if (m_component->getState(stream) == kResultOk && stream->seek(0, IBStream::kIBSeekSet, nullptr) == kResultOk)
        m_controller->setComponentState(stream);
}

// The order matters: the presets part selects a program while it is built, which sets a value
// through the parameters part, which in turn queues it in the processing part.
void VST3Plugin::createParts() {
    m_processing = std::make_unique<VST3Processing>(this);
    m_serializer = std::make_unique<VST3Serializer>(this);
    m_parameters = std::make_unique<VST3Parameters>(this);
    m_presets = std::make_unique<VST3Presets>(this);
    m_editor = std::make_unique<VST3Editor>(this);
}

// Takes everything down in reverse dependency: connections, parts, interfaces, the objects
// themselves, then the library. Each step accepts members that were never set.
void VST3Plugin::tearDown(bool terminate) noexcept {
    if (m_componentProxy != nullptr && m_controllerProxy != nullptr) {
        // If the connection was never made, peer() is null and disconnect just refuses it.
        m_componentProxy->disconnect(m_componentProxy->peer());
        m_controllerProxy->disconnect(m_controllerProxy->peer());
    }
    releaseRaw(m_componentProxy);
    releaseRaw(m_controllerProxy);
    // The parts go before the interfaces and objects, since they reach those through this plug-in;
    // the presets part also holds unit interface references of its own.
    m_editor.reset();
    m_processing.reset();
    m_serializer.reset();
    m_parameters.reset();
    m_presets.reset();
    releaseRaw(m_unitInfo);
    releaseRaw(m_midiMapping);
    releaseRaw(m_audioProcessor);
    releaseRaw(m_odsInterface);
    releaseRaw(m_hostContext);
    if (terminate && m_component != nullptr) {
        if (IEditController* single = queryRaw<IEditController>(m_component))
            single->release();
        m_component->terminate();
        // A combined component was already terminated by the call above; only a separate
        // controller gets a second one.
        if (m_separateController && m_controller != nullptr)
            m_controller->terminate();
    }
    // The code behind these objects lives in the module, so the last references must be gone
    // before the library can be unloaded.
    releaseRaw(m_component);
    releaseRaw(m_controller);
    releaseRaw(m_factory);
    if (m_module) {
        // Dropping this hold first lets releaseModule unload the library when this was the last
        // use.
        m_module.reset();
        VST3Modules::releaseModule(m_modulePath);
    }
    m_modulePath.clear();
}

// This and the other part getters return null until createParts has built the part, and the object
// keeps ownership.
PluginProcessing* VST3Plugin::processing() {
    return m_processing.get();
}
PluginParameters* VST3Plugin::parameters() {
    return m_parameters.get();
}
PluginPresets* VST3Plugin::presets() {
    return m_presets.get();
}
EditorBase* VST3Plugin::editor() {
    return m_editor.get();
}
PluginSerializer* VST3Plugin::serializer() {
    return m_serializer.get();
}
std::string VST3Plugin::name() const {
    return m_name;
}
std::string VST3Plugin::vendor() const {
    return m_vendor;
}

bool VST3Plugin::odsQuery(std::uint16_t code, void** pointer, bool* flag) {
    return odsPluginQuery(m_odsInterface, code, pointer, flag);
}

// The size argument is ignored, as odsPluginRequest takes none.
bool VST3Plugin::odsRequest(std::uint16_t code, void* record, std::size_t) {
    return odsPluginRequest(m_odsInterface, code, record);
}

bool VST3Plugin::odsSend(std::uint16_t code, void* record, std::int64_t value) {
    return odsPluginSet(m_odsInterface, code, record, value);
}

} // namespace OV::HOSTING
