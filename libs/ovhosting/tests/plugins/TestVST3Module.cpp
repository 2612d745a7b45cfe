// A VST3 test module built against the VST3 interface headers: a split class (component and controller), a
// single-object class, their controller class, a compatibility class, a class with lower-case sub-categories and one
// that is never created. What the classes do and what the host asked of them is in the exported control block
// (TestVST3Control.h). The view makes a child window on X11 (its own display connection), a green field; with
// OV_TEST_VST3_VIEW_RESIZE=<width>x<height> in the environment it asks its frame for that size once attached.

#include "TestVST3Control.h"
#include "kit/KitInterfaces.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace OV::HOSTING::TestVST3;

namespace {

Control g_control;
IComponentHandler* g_handler = nullptr; // the controller's, while it is initialised
class TestView;
TestView* g_view = nullptr;

constexpr std::uint32_t kOdsQuery = std::uint32_t('O') << 8 | 'v';
constexpr std::uint32_t kOdsRequest = std::uint32_t('O') << 8 | 'V';
constexpr std::uint32_t kOdsSend = std::uint32_t('o') << 8 | 'v';
constexpr ProgramListID kProgramList = 100;

void resetControl() {
    g_control = Control{};
    std::strcpy(g_control.factoryVendor, "OV Test Vendor");
    g_control.audioInputCount = 1;
    g_control.audioInputs[0] = {2, kMain, BusInfo::kDefaultActive};
    g_control.audioOutputCount = 1;
    g_control.audioOutputs[0] = {2, kMain, BusInfo::kDefaultActive};
    g_control.parameterCount = 2;
    g_control.parameters[0] = {1, "Gain", "dB", ParameterInfo::kCanAutomate, 0, 0.5, 0, 0.5};
    g_control.parameters[1] = {2, "Bend", "", ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass, 1, 0.0, 0, 0.0};
    g_control.mappedController = 7;
    g_control.hasView = true;
    g_control.viewMakesWindow = true;
    g_control.viewWidth = 320;
    g_control.viewHeight = 240;
    g_control.outputChangeId = -1;
}

void copyText(char16* target, const char* text, std::size_t capacity) {
    std::size_t i = 0;
    for (; text[i] != 0 && i + 1 < capacity; ++i)
        target[i] = char16(text[i]);
    target[i] = 0;
}

std::vector<std::uint8_t> readAll(IBStream* stream) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t block[256];
    int32 read = 0;
    while (stream->read(block, sizeof block, &read) == kResultOk && read > 0)
        bytes.insert(bytes.end(), block, block + read);
    return bytes;
}

void keep(const std::vector<std::uint8_t>& bytes, std::uint8_t* target, std::int32_t& size) {
    size = std::int32_t(std::min<std::size_t>(bytes.size(), kStateBytes));
    if (size > 0)
        std::memcpy(target, bytes.data(), std::size_t(size)); // an empty vector's data() may be null
}

void writeAll(IBStream* stream, const std::uint8_t* bytes, std::int32_t size) {
    int32 written = 0;
    stream->write(const_cast<std::uint8_t*>(bytes), size, &written);
}

// Reference counting shared by the test objects.
class Counted {
public:
    Counted() { ++g_control.liveObjects; }
    virtual ~Counted() { --g_control.liveObjects; }

protected:
    uint32 up() { return ++m_count; }
    uint32 down() {
        const uint32 left = --m_count;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::atomic<uint32> m_count{1};
};

#define TEST_REFCOUNT                                                                                                  \
    uint32 PLUGIN_API addRef() override {                                                                              \
        return up();                                                                                                   \
    }                                                                                                                  \
    uint32 PLUGIN_API release() override {                                                                             \
        return down();                                                                                                 \
    }

template <class Interface, class Self> bool offer(Self* self, const TUID queried, void** object) {
    if (!FUnknownPrivate::iidEqual(queried, Interface::iid))
        return false;
    self->addRef();
    *object = static_cast<Interface*>(self);
    return true;
}

class TestView final : public Counted, public IPlugView {
public:
    TestView() { ++g_control.viewsCreated; }
    ~TestView() override {
        closeWindow();
        ++g_control.viewsReleased;
        if (g_view == this)
            g_view = nullptr;
    }
    TEST_REFCOUNT
    tresult PLUGIN_API queryInterface(const TUID queried, void** object) override {
        if (offer<IPlugView>(this, queried, object) || offer<FUnknown>(this, queried, object))
            return kResultOk;
        *object = nullptr;
        return kNoInterface;
    }
    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) override {
        return std::strcmp(type, kPlatformTypeHWND) == 0 ? kResultTrue : kResultFalse;
    }
    tresult PLUGIN_API attached(void* parent, FIDString type) override {
        if (isPlatformTypeSupported(type) != kResultTrue)
            return kResultFalse;
        g_control.attachedParent = reinterpret_cast<std::uintptr_t>(parent);
        g_view = this;
        m_display = g_control.viewMakesWindow ? XOpenDisplay(nullptr) : nullptr;
        if (m_display != nullptr) {
            m_window = XCreateSimpleWindow(m_display, Window(g_control.attachedParent), 0, 0,
                                           unsigned(m_size.getWidth()), unsigned(m_size.getHeight()), 0, 0, 0x30A050);
            XMapWindow(m_display, m_window);
            XFlush(m_display);
        }
        // A size the view asks for as soon as it is shown (the end-to-end test of a program hosting it).
        if (const char* wanted = std::getenv("OV_TEST_VST3_VIEW_RESIZE"))
            std::sscanf(wanted, "%dx%d", &g_control.attachResizeWidth, &g_control.attachResizeHeight);
        if (g_control.attachResizeWidth > 0)
            requestSize(g_control.attachResizeWidth, g_control.attachResizeHeight);
        return kResultOk;
    }
    tresult PLUGIN_API removed() override {
        closeWindow();
        if (g_view == this)
            g_view = nullptr;
        return kResultOk;
    }
    tresult PLUGIN_API onWheel(float) override { return kResultFalse; }
    tresult PLUGIN_API onKeyDown(char16, int16, int16) override { return kResultFalse; }
    tresult PLUGIN_API onKeyUp(char16, int16, int16) override { return kResultFalse; }
    tresult PLUGIN_API getSize(ViewRect* size) override {
        if (size == nullptr)
            return kInvalidArgument;
        *size = m_size;
        return kResultOk;
    }
    tresult PLUGIN_API onSize(ViewRect* size) override {
        if (size == nullptr)
            return kInvalidArgument;
        m_size = *size;
        ++g_control.onSizeCalls;
        g_control.lastOnSizeWidth = size->getWidth();
        g_control.lastOnSizeHeight = size->getHeight();
        if (m_display != nullptr) {
            XResizeWindow(m_display, m_window, unsigned(std::max(1, size->getWidth())),
                          unsigned(std::max(1, size->getHeight())));
            XFlush(m_display);
        }
        return kResultOk;
    }
    tresult PLUGIN_API onFocus(TBool) override { return kResultOk; }
    tresult PLUGIN_API setFrame(IPlugFrame* frame) override {
        m_frame = frame;
        return kResultOk;
    }
    tresult PLUGIN_API canResize() override { return g_control.viewCanResize ? kResultTrue : kResultFalse; }
    tresult PLUGIN_API checkSizeConstraint(ViewRect* rect) override {
        if (rect == nullptr)
            return kInvalidArgument;
        const int32 width =
            std::clamp(rect->getWidth(), g_control.minWidth,
                       g_control.maxWidth > 0 ? g_control.maxWidth : rect->getWidth() + g_control.minWidth);
        const int32 height =
            std::clamp(rect->getHeight(), g_control.minHeight,
                       g_control.maxHeight > 0 ? g_control.maxHeight : rect->getHeight() + g_control.minHeight);
        rect->right = rect->left + width;
        rect->bottom = rect->top + height;
        return kResultTrue;
    }

    int32 requestSize(int32 width, int32 height) {
        if (m_frame == nullptr)
            return kResultFalse;
        ViewRect wanted(0, 0, width, height);
        return m_frame->resizeView(this, width < 0 ? nullptr : &wanted);
    }

private:
    void closeWindow() {
        if (m_display == nullptr)
            return;
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
        m_display = nullptr;
    }

    ViewRect m_size{0, 0, g_control.viewWidth, g_control.viewHeight};
    IPlugFrame* m_frame = nullptr;
    Display* m_display = nullptr;
    Window m_window = 0;
};

enum class Role { Component, Controller, Single };

// Every audio class's object: a component, a controller or both, by its role.
class TestObject final : public Counted,
                         public IComponent,
                         public IAudioProcessor,
                         public IEditController,
                         public IConnectionPoint,
                         public IMidiMapping,
                         public IUnitInfo,
                         public IProgramListData,
                         public ods::IODS1Plugin {
public:
    explicit TestObject(Role role) : m_role(role) {}
    ~TestObject() override {
        if (m_peer != nullptr)
            m_peer->release();
        if (m_context != nullptr)
            m_context->release();
    }
    TEST_REFCOUNT

    bool isComponent() const { return m_role != Role::Controller; }
    bool isController() const { return m_role != Role::Component; }

    tresult PLUGIN_API queryInterface(const TUID queried, void** object) override {
        if (offer<FUnknown>(static_cast<IComponent*>(this), queried, object))
            return kResultOk;
        if (isComponent() &&
            (offer<IComponent>(this, queried, object) || offer<IAudioProcessor>(this, queried, object)))
            return kResultOk;
        if (isController() && offer<IEditController>(this, queried, object))
            return kResultOk;
        if (isController() && g_control.midiMapping && offer<IMidiMapping>(this, queried, object))
            return kResultOk;
        if (isController() && g_control.programCount > 0 && offer<IUnitInfo>(this, queried, object))
            return kResultOk;
        if (isController() && g_control.programListData && offer<IProgramListData>(this, queried, object))
            return kResultOk;
        if (isController() && g_control.odsInterface && offer<ods::IODS1Plugin>(this, queried, object))
            return kResultOk;
        const bool pointless = m_role == Role::Controller && g_control.controllerWithoutConnectionPoint;
        if (m_role != Role::Single && !pointless && offer<IConnectionPoint>(this, queried, object))
            return kResultOk;
        *object = nullptr;
        return kNoInterface;
    }

    // ---- IPluginBase
    tresult PLUGIN_API initialize(FUnknown* context) override {
        if (isComponent() && g_control.componentInitializeFails)
            return kResultFalse;
        m_context = context;
        m_context->addRef();
        return kResultOk;
    }
    tresult PLUGIN_API terminate() override {
        if (m_role == Role::Controller)
            ++g_control.controllerTerminateCalls;
        else
            ++g_control.componentTerminateCalls;
        if (g_handler == m_handler)
            g_handler = nullptr;
        if (m_handler != nullptr)
            m_handler->release();
        m_handler = nullptr;
        return kResultOk;
    }

    // ---- IComponent
    tresult PLUGIN_API getControllerClassId(TUID classId) override {
        ++g_control.controllerClassIdCalls;
        if (g_control.controllerClassIdFails)
            return kResultFalse;
        std::memcpy(classId, kControllerId, 16);
        return kResultOk;
    }
    tresult PLUGIN_API setIoMode(IoMode) override { return kResultOk; }
    int32 PLUGIN_API getBusCount(MediaType type, BusDirection direction) override {
        if (type == kEvent)
            return direction == kInput ? 1 : 0;
        return direction == kInput ? g_control.audioInputCount : g_control.audioOutputCount;
    }
    tresult PLUGIN_API getBusInfo(MediaType type, BusDirection direction, int32 index, BusInfo& bus) override {
        if (type == kEvent) {
            bus = BusInfo{};
            bus.mediaType = kEvent;
            bus.channelCount = 16;
            bus.flags = BusInfo::kDefaultActive;
            return kResultOk;
        }
        const Bus* list = direction == kInput ? g_control.audioInputs : g_control.audioOutputs;
        if (index < 0 || index >= kMaxBuses)
            return kInvalidArgument;
        bus = BusInfo{};
        bus.mediaType = kAudio;
        bus.direction = direction;
        bus.channelCount = list[index].channels;
        bus.busType = list[index].busType;
        bus.flags = list[index].flags;
        return kResultOk;
    }
    tresult PLUGIN_API getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kNotImplemented; }
    tresult PLUGIN_API activateBus(MediaType, BusDirection, int32, TBool) override { return kResultOk; }
    tresult PLUGIN_API setActive(TBool state) override {
        ++g_control.activeCalls;
        if (state && m_peer != nullptr)
            sendActivated();
        return kResultOk;
    }
    // The component's state, or the controller's own for the controller role.
    tresult PLUGIN_API setState(IBStream* state) override {
        const auto bytes = readAll(state);
        if (m_role == Role::Controller) {
            keep(bytes, g_control.controllerState, g_control.controllerStateSize);
            return kResultOk;
        }
        if (g_control.acceptsOnlyNativeChunk && bytes.size() >= 4 && std::memcmp(bytes.data(), "VstW", 4) == 0)
            return kResultFalse;
        keep(bytes, g_control.componentState, g_control.componentStateSize);
        return kResultOk;
    }
    tresult PLUGIN_API getState(IBStream* state) override {
        if (m_role == Role::Controller)
            writeAll(state, g_control.controllerState, g_control.controllerStateSize);
        else
            writeAll(state, g_control.componentState, g_control.componentStateSize);
        return kResultOk;
    }

    // ---- IAudioProcessor
    tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement*,
                                          int32) override {
        g_control.arrangementInputs = numIns;
        g_control.arrangementInput0 = numIns > 0 ? inputs[0] : 0;
        return kResultOk;
    }
    tresult PLUGIN_API getBusArrangement(BusDirection, int32, SpeakerArrangement& arrangement) override {
        arrangement = 3;
        return kResultOk;
    }
    tresult PLUGIN_API canProcessSampleSize(int32 size) override {
        return size == kSample32 ? kResultOk : kResultFalse;
    }
    uint32 PLUGIN_API getLatencySamples() override { return uint32(g_control.latency); }
    tresult PLUGIN_API setupProcessing(ProcessSetup& setup) override {
        ++g_control.setupCalls;
        g_control.maxSamplesPerBlock = setup.maxSamplesPerBlock;
        g_control.setupSampleRate = setup.sampleRate;
        return kResultOk;
    }
    tresult PLUGIN_API setProcessing(TBool) override { return g_control.setProcessingAnswer; }
    tresult PLUGIN_API process(ProcessData& data) override;
    uint32 PLUGIN_API getTailSamples() override { return 0; }

    // ---- IEditController
    tresult PLUGIN_API setComponentState(IBStream* state) override {
        const auto bytes = readAll(state);
        if (g_control.acceptsOnlyNativeChunk && bytes.size() >= 4 && std::memcmp(bytes.data(), "VstW", 4) == 0)
            return kResultFalse;
        keep(bytes, g_control.controllerComponentState, g_control.controllerComponentStateSize);
        return kResultOk;
    }
    int32 PLUGIN_API getParameterCount() override { return g_control.parameterCount; }
    tresult PLUGIN_API getParameterInfo(int32 index, ParameterInfo& info) override {
        if (index < 0 || index >= std::min(g_control.parameterCount, kMaxParameters))
            return kInvalidArgument;
        const Parameter& p = g_control.parameters[index];
        info = ParameterInfo{};
        info.id = p.id;
        copyText(info.title, p.title, 128);
        copyText(info.units, p.units, 128);
        info.flags = p.flags;
        info.stepCount = p.stepCount;
        info.defaultNormalizedValue = p.defaultValue;
        info.unitId = p.unitId;
        return kResultOk;
    }
    tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue value, String128 text) override {
        if (find(id) == nullptr)
            return kResultFalse;
        char narrow[32];
        std::snprintf(narrow, sizeof narrow, "%.2f", value);
        copyText(text, narrow, 128);
        return kResultOk;
    }
    tresult PLUGIN_API getParamValueByString(ParamID, TChar*, ParamValue&) override { return kResultFalse; }
    ParamValue PLUGIN_API normalizedParamToPlain(ParamID, ParamValue value) override { return value; }
    ParamValue PLUGIN_API plainParamToNormalized(ParamID, ParamValue value) override { return value; }
    ParamValue PLUGIN_API getParamNormalized(ParamID id) override {
        const Parameter* p = find(id);
        return p != nullptr ? p->value : 0.0;
    }
    tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override {
        ++g_control.setParamCalls;
        g_control.lastSetParamId = id;
        g_control.lastSetParamValue = value;
        if (Parameter* p = find(id))
            p->value = value;
        return kResultOk;
    }
    tresult PLUGIN_API setComponentHandler(IComponentHandler* handler) override {
        if (m_handler != nullptr)
            m_handler->release();
        m_handler = handler;
        if (m_handler != nullptr)
            m_handler->addRef();
        g_handler = m_handler;
        return kResultOk;
    }
    IPlugView* PLUGIN_API createView(FIDString name) override {
        if (!g_control.hasView || name == nullptr || std::strcmp(name, ViewType::kEditor) != 0)
            return nullptr;
        return new TestView; // the caller owns the reference
    }

    // ---- IConnectionPoint
    tresult PLUGIN_API connect(IConnectionPoint* other) override {
        if (other == nullptr || m_peer != nullptr)
            return kResultFalse;
        ++(m_role == Role::Controller ? g_control.controllerConnected : g_control.componentConnected);
        m_peer = other;
        m_peer->addRef();
        return kResultOk;
    }
    tresult PLUGIN_API disconnect(IConnectionPoint* other) override {
        if (other == nullptr || other != m_peer)
            return kResultFalse;
        m_peer->release();
        m_peer = nullptr;
        return kResultOk;
    }
    tresult PLUGIN_API notify(IMessage* message) override {
        if (message == nullptr)
            return kInvalidArgument;
        if (m_role == Role::Controller) {
            ++g_control.messagesToController;
            std::snprintf(g_control.lastMessageId, sizeof g_control.lastMessageId, "%s", message->getMessageID());
            int64 value = 0;
            if (message->getAttributes() != nullptr && message->getAttributes()->getInt("value", value) == kResultOk)
                g_control.lastMessageValue = value;
        }
        return kResultOk;
    }

    // ---- IMidiMapping
    tresult PLUGIN_API getMidiControllerAssignment(int32 bus, int16, CtrlNumber number, ParamID& id) override {
        if (bus != 0)
            return kResultFalse;
        if (number == g_control.mappedController) {
            id = 1;
            return kResultOk;
        }
        if (number == kPitchBend) {
            id = 2;
            return kResultOk;
        }
        return kResultFalse;
    }

    // ---- IUnitInfo
    int32 PLUGIN_API getUnitCount() override { return 1; }
    tresult PLUGIN_API getUnitInfo(int32 index, UnitInfo& info) override {
        if (index != 0)
            return kInvalidArgument;
        info = UnitInfo{};
        info.id = kRootUnitId;
        info.parentUnitId = kNoParentUnitId;
        copyText(info.name, "Root", 128);
        info.programListId = kProgramList;
        return kResultOk;
    }
    int32 PLUGIN_API getProgramListCount() override { return 1; }
    tresult PLUGIN_API getProgramListInfo(int32 index, ProgramListInfo& info) override {
        if (index != 0)
            return kInvalidArgument;
        info = ProgramListInfo{};
        info.id = kProgramList;
        copyText(info.name, "Programs", 128);
        info.programCount = g_control.programCount;
        return kResultOk;
    }
    tresult PLUGIN_API getProgramName(ProgramListID list, int32 index, String128 name) override {
        if (list != kProgramList || index < 0 || index >= g_control.programCount)
            return kInvalidArgument;
        char narrow[32];
        std::snprintf(narrow, sizeof narrow, "Program %d", index + 1);
        copyText(name, narrow, 128);
        return kResultOk;
    }
    tresult PLUGIN_API getProgramInfo(ProgramListID, int32, Vst::CString, String128) override { return kResultFalse; }
    tresult PLUGIN_API hasProgramPitchNames(ProgramListID, int32) override { return kResultFalse; }
    tresult PLUGIN_API getProgramPitchName(ProgramListID, int32, int16, String128) override { return kResultFalse; }
    UnitID PLUGIN_API getSelectedUnit() override { return kRootUnitId; }
    tresult PLUGIN_API selectUnit(UnitID) override { return kResultOk; }
    tresult PLUGIN_API getUnitByBus(MediaType, BusDirection, int32, int32, UnitID&) override { return kResultFalse; }
    tresult PLUGIN_API setUnitProgramData(int32, int32, IBStream*) override { return kResultFalse; }

    // ---- IProgramListData
    tresult PLUGIN_API programDataSupported(ProgramListID list) override {
        return list == kProgramList ? kResultTrue : kResultFalse;
    }
    tresult PLUGIN_API getProgramData(ProgramListID list, int32 index, IBStream* data) override {
        ++g_control.programDataCalls;
        if (list != kProgramList || (index == 0 && g_control.firstProgramFails))
            return kResultFalse;
        std::uint8_t bytes[5] = {'P', 'R', 'O', 'G', std::uint8_t(index)};
        writeAll(data, bytes, sizeof bytes);
        return kResultOk;
    }
    tresult PLUGIN_API setProgramData(ProgramListID, int32, IBStream*) override { return kResultFalse; }

    // ---- the integration standard
    std::intptr_t PLUGIN_API odsPluginCall(std::int32_t code, std::int64_t value, void* pointer, float) override {
        if (g_control.odsCallCount < kMaxLogged) {
            g_control.odsCalls[g_control.odsCallCount] = code;
            g_control.odsValues[g_control.odsCallCount] = value;
            ++g_control.odsCallCount;
        }
        const auto prefix = std::uint32_t(code) >> 16;
        const auto request = std::uint32_t(code) & 0xFFFF;
        if (prefix == kOdsQuery && request == 0x20 && g_control.odsAnswersQuery) {
            struct Record {
                void* pointer;
                std::uint8_t flag;
            };
            static_cast<Record*>(pointer)->flag = g_control.odsQueryFlag ? 1 : 0;
            return 1;
        }
        if (prefix == kOdsRequest && request == 0x20)
            return g_control.odsAcceptsRequest ? 1 : 0;
        return prefix == kOdsSend ? 1 : 0;
    }

private:
    Parameter* find(ParamID id) {
        for (int i = 0; i < std::min(g_control.parameterCount, kMaxParameters); ++i) {
            if (g_control.parameters[i].id == id)
                return &g_control.parameters[i];
        }
        return nullptr;
    }

    // Tells the controller (through the connection) that the component was activated, with a message the host
    // creates.
    void sendActivated() {
        FUnknownPtr<IHostApplication> host(m_context);
        if (!host)
            return;
        void* object = nullptr;
        TUID messageId;
        std::memcpy(messageId, IMessage::iid.toTUID(), sizeof(TUID));
        if (host->createInstance(messageId, messageId, &object) != kResultOk || object == nullptr)
            return;
        auto* message = static_cast<IMessage*>(object);
        message->setMessageID("activated");
        message->getAttributes()->setInt("value", 42);
        m_peer->notify(message);
        message->release();
    }

    Role m_role;
    FUnknown* m_context = nullptr;
    IComponentHandler* m_handler = nullptr;
    IConnectionPoint* m_peer = nullptr;
};

tresult PLUGIN_API TestObject::process(ProcessData& data) {
    if (g_control.noOpProcess)
        return kResultOk;
    ++g_control.processCalls;
    g_control.numSamples = data.numSamples;
    if (data.processContext != nullptr) {
        g_control.projectTimeSamples = data.processContext->projectTimeSamples;
        g_control.contextState = data.processContext->state;
    }
    g_control.inputSilenceFlags = data.numInputs > 0 ? data.inputs[0].silenceFlags : 0;
    g_control.eventCount = data.inputEvents != nullptr ? data.inputEvents->getEventCount() : 0;
    for (int32 i = 0; i < std::min(g_control.eventCount, kMaxLogged); ++i) {
        Event event{};
        data.inputEvents->getEvent(i, event);
        LoggedEvent& logged = g_control.events[i];
        logged = LoggedEvent{event.type, event.sampleOffset, 0, 0, 0.0f, event.ppqPosition};
        if (event.type == Event::kNoteOnEvent)
            logged = {event.type,         event.sampleOffset,    event.noteOn.channel,
                      event.noteOn.pitch, event.noteOn.velocity, event.ppqPosition};
        else if (event.type == Event::kNoteOffEvent)
            logged = {event.type,          event.sampleOffset,     event.noteOff.channel,
                      event.noteOff.pitch, event.noteOff.velocity, event.ppqPosition};
        else if (event.type == Event::kPolyPressureEvent)
            logged = {event.type,
                      event.sampleOffset,
                      event.polyPressure.channel,
                      event.polyPressure.pitch,
                      event.polyPressure.pressure,
                      event.ppqPosition};
    }
    g_control.changeCount = data.inputParameterChanges != nullptr ? data.inputParameterChanges->getParameterCount() : 0;
    for (int32 i = 0; i < std::min(g_control.changeCount, kMaxLogged); ++i) {
        IParamValueQueue* queue = data.inputParameterChanges->getParameterData(i);
        LoggedChange& logged = g_control.changes[i];
        logged = {queue->getParameterId(), queue->getPointCount(), 0, 0.0};
        if (logged.points > 0)
            queue->getPoint(logged.points - 1, logged.lastOffset, logged.lastValue);
    }
    if (g_control.outputChangeId >= 0 && data.outputParameterChanges != nullptr) {
        int32 index = 0;
        if (IParamValueQueue* queue =
                data.outputParameterChanges->addParameterData(ParamID(g_control.outputChangeId), index))
            queue->addPoint(3, 0.75, index);
    }
    for (int32 b = 0; b < data.numOutputs; ++b) {
        for (int32 c = 0; c < data.outputs[b].numChannels; ++c) {
            if (float* samples = data.outputs[b].channelBuffers32[c])
                std::fill(samples, samples + data.numSamples, 0.25f);
        }
    }
    return kResultOk;
}

class TestCompatibility final : public Counted, public IPluginCompatibility {
public:
    TestCompatibility() { ++g_control.compatibilityCreated; }
    TEST_REFCOUNT
    tresult PLUGIN_API queryInterface(const TUID queried, void** object) override {
        if (offer<IPluginCompatibility>(this, queried, object) || offer<FUnknown>(this, queried, object))
            return kResultOk;
        *object = nullptr;
        return kNoInterface;
    }
    tresult PLUGIN_API getCompatibilityJSON(IBStream* stream) override {
        const std::string json =
            std::string(R"([{"New": ")") + kSplitIdText + R"(", "Old": [")" + kOldIdText + R"("]}])";
        writeAll(stream, reinterpret_cast<const std::uint8_t*>(json.data()), int32(json.size()));
        return kResultOk;
    }
};

struct ClassEntry {
    const std::uint8_t* id;
    const char* category;
    const char* name;
    const char* subCategories;
};

const ClassEntry kClasses[] = {
    {kSplitId, kVstAudioEffectClass, "OV Test Split", "Fx"},
    {kSingleId, kVstAudioEffectClass, "OV Test Single", "Instrument|Fx"},
    {kControllerId, kVstComponentControllerClass, "OV Test Controller", ""},
    {kCompatibilityId, kPluginCompatibilityClass, "OV Test Compatibility", ""},
    {kLowerCaseId, kVstAudioEffectClass, "OV Test Lower", "fx|Md"},
    {kBrokenId, kVstAudioEffectClass, "OV Test Broken", "Fx"},
};

class TestFactory final : public Counted, public IPluginFactory2 {
public:
    TEST_REFCOUNT
    tresult PLUGIN_API queryInterface(const TUID queried, void** object) override {
        if (offer<IPluginFactory2>(this, queried, object) || offer<IPluginFactory>(this, queried, object) ||
            offer<FUnknown>(this, queried, object))
            return kResultOk;
        *object = nullptr;
        return kNoInterface;
    }
    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override {
        *info = PFactoryInfo{};
        std::snprintf(info->vendor, sizeof info->vendor, "%s", g_control.factoryVendor);
        info->flags = PFactoryInfo::kUnicode;
        return kResultOk;
    }
    int32 PLUGIN_API countClasses() override { return int32(std::size(kClasses)); }
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override {
        if (index < 0 || index >= countClasses())
            return kInvalidArgument;
        *info = PClassInfo{};
        std::memcpy(info->cid, kClasses[index].id, 16);
        info->cardinality = PClassInfo::kManyInstances;
        std::snprintf(info->category, sizeof info->category, "%s", kClasses[index].category);
        std::snprintf(info->name, sizeof info->name, "%s", kClasses[index].name);
        return kResultOk;
    }
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) override {
        if (index < 0 || index >= countClasses())
            return kInvalidArgument;
        *info = PClassInfo2{};
        std::memcpy(info->cid, kClasses[index].id, 16);
        info->cardinality = PClassInfo::kManyInstances;
        std::snprintf(info->category, sizeof info->category, "%s", kClasses[index].category);
        std::snprintf(info->name, sizeof info->name, "%s", kClasses[index].name);
        std::snprintf(info->subCategories, sizeof info->subCategories, "%s", kClasses[index].subCategories);
        std::snprintf(info->vendor, sizeof info->vendor, "%s", "OV Test Class Vendor");
        std::snprintf(info->version, sizeof info->version, "%s", "1.2.3");
        return kResultOk;
    }
    tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** object) override {
        *object = nullptr;
        FUnknown* created = nullptr;
        if (std::memcmp(cid, kSplitId, 16) == 0 || std::memcmp(cid, kLowerCaseId, 16) == 0)
            created = static_cast<IComponent*>(new TestObject(Role::Component));
        else if (std::memcmp(cid, kSingleId, 16) == 0)
            created = static_cast<IComponent*>(new TestObject(Role::Single));
        else if (std::memcmp(cid, kControllerId, 16) == 0)
            created = static_cast<IComponent*>(new TestObject(Role::Controller));
        else if (std::memcmp(cid, kCompatibilityId, 16) == 0)
            created = new TestCompatibility;
        if (created == nullptr)
            return kResultFalse;
        const tresult answer = created->queryInterface(iid, object);
        created->release();
        return answer;
    }
};

} // namespace

#define OV_EXPORT extern "C" __attribute__((visibility("default")))

OV_EXPORT bool InitDll() {
    ++g_control.initDllCalls;
    return !g_control.initDllFails;
}

OV_EXPORT bool ExitDll() {
    ++g_control.exitDllCalls;
    return true;
}

OV_EXPORT IPluginFactory* GetPluginFactory() {
    if (g_control.factoryMissing)
        return nullptr;
    return new TestFactory; // the host owns the reference
}

OV_EXPORT Control* ovTestVST3Reset() {
    resetControl();
    return &g_control;
}

OV_EXPORT Control* ovTestVST3Control() {
    return &g_control;
}

OV_EXPORT std::int32_t ovTestVST3ResizeView(std::int32_t width, std::int32_t height) {
    return g_view != nullptr ? g_view->requestSize(width, height) : kResultFalse;
}

OV_EXPORT std::int32_t ovTestVST3PerformEdit(std::uint32_t id, double value) {
    return g_handler != nullptr ? g_handler->performEdit(id, value) : kResultFalse;
}

OV_EXPORT std::int32_t ovTestVST3Restart(std::int32_t flags) {
    return g_handler != nullptr ? g_handler->restartComponent(flags) : kResultFalse;
}

namespace {
// The plain module from the first load on.
const bool g_ready = (resetControl(), true);
} // namespace
