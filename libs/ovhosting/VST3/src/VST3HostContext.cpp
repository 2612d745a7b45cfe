/*
 * Answers a hosted plug-in's calls to its host and carries the host's integration calls the other
 * way. Edits and restart requests arrive at the context, which fetches the parameter, processing
 * or editor part through its callbacks at that moment and passes the call on, or reports failure
 * when a needed part is absent. The context also creates messages and attribute lists,
 * reference-counted objects that store typed values by name. The functions at the end send
 * requests, queries and values to the plug-in through one shared call.
 */
#include "VST3HostContext.h"

#include "OV/GP/StringUtils.h"
#include "OV/HOSTING/EditorBaseUIA.h"
#include "OV/HOSTING/Plugin.h"
#include "VST3Parts.h"
#include "VST3Processing.h"

#include <algorithm>
#include <cstring>

namespace OV::HOSTING {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Bits of the restartComponent flags, which a plug-in may combine: 0x14 reports changed values and
// changed titles at once.
constexpr int32 kParamValuesChanged = 0x04;
constexpr int32 kParamTitlesChanged = 0x10;
constexpr int32 kMidiCCAssignmentChanged = 0x20;
// A UTF-8 byte yields at most one UTF-16 unit, so 127 bytes fit a String128 with its terminating
// zero.
constexpr std::size_t kHostNameBytes = 127;

// Leaves object untouched on a mismatch, so calls for several interfaces can be chained with ||.
// The cast matters: with several base classes, each interface has its own address within the
// object.
template <class Interface, class Self> bool answer(Self* self, const TUID queried, void** object) {
    if (!FUnknownPrivate::iidEqual(queried, Interface::iid))
        return false;
    self->addRef();
    *object = static_cast<Interface*>(self);
    return true;
}

// The end of the longest run of whole UTF-8 characters within the first limit bytes.
std::size_t wholeCharacterPrefix(const std::string& text, std::size_t limit) {
    if (text.size() <= limit)
        return text.size();
    std::size_t end = limit;
    // Bytes of the form 10xxxxxx continue a character. If a two-byte character occupies bytes 126
    // and 127, a limit of 127 would split it; text[127] is a continuation byte, so the end moves
    // back to 126. Reading text[limit] is in range because the text is longer than the limit here.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

} // namespace

// The parameters, processing and editor callbacks must hold a function, even one that answers
// null: calling an empty std::function throws.
VST3HostContext::VST3HostContext(std::string hostName, VST3HostCallbacks callbacks)
    : m_hostName(std::move(hostName)), m_callbacks(std::move(callbacks)) {}

tresult PLUGIN_API VST3HostContext::queryInterface(const TUID queried, void** object) {
    if (answer<IUnitHandler>(this, queried, object) || answer<IComponentHandler>(this, queried, object) ||
        answer<IHostApplication>(this, queried, object) || answer<ods::IODS1Host>(this, queried, object))
        return kResultOk;
    return FObject::queryInterface(queried, object);
}

bool VST3HostContext::isTypeOf(FClassID name, bool includeBases) const {
    return classIdsEqual(name, "VST3HostContext") || (includeBases && FObject::isTypeOf(name, true));
}

tresult PLUGIN_API VST3HostContext::getName(String128 name) {
    if (m_hostName.empty() || name == nullptr)
        return kResultFalse;
    // The conversion allocates and may throw; the exception is turned into a result code instead
    // of crossing into the plug-in.
    try {
        const std::u16string wide =
            GP::toUtf16(std::string_view(m_hostName).substr(0, wholeCharacterPrefix(m_hostName, kHostNameBytes)));
        const std::size_t count = std::min<std::size_t>(wide.size(), 127);
        std::memcpy(name, wide.data(), count * sizeof(char16_t));
        name[count] = 0;
        return kResultOk;
    } catch (const std::exception&) {
        return kResultFalse;
    }
}

// Class id and interface id must name the same interface, either IMessage or IAttributeList. The
// result is set to null first, so a refused request leaves no stale pointer behind.
tresult PLUGIN_API VST3HostContext::createInstance(TUID cid, TUID iid, void** object) {
    if (object == nullptr)
        return kInvalidArgument;
    *object = nullptr;
    if (FUnknownPrivate::iidEqual(cid, IMessage::iid) && FUnknownPrivate::iidEqual(iid, IMessage::iid)) {
        *object = static_cast<IMessage*>(owned(new VST3HostMessage).take());
        // take() passed the new object's one reference to the plug-in, which has to release it.
        return kResultOk;
    }
    if (FUnknownPrivate::iidEqual(cid, IAttributeList::iid) && FUnknownPrivate::iidEqual(iid, IAttributeList::iid)) {
        *object = static_cast<IAttributeList*>(owned(new VST3HostAttributeList).take());
        return kResultOk;
    }
    return kResultFalse;
}

// A missing listener is no error: the edit is accepted as long as the parameters part exists.
tresult PLUGIN_API VST3HostContext::beginEdit(ParamID id) {
    VST3Parameters* parameters = m_callbacks.parameters();
    if (parameters == nullptr)
        return kResultFalse;
    if (ParameterListener* listener = parameters->listener())
        listener->beginEdit(static_cast<std::int32_t>(id));
    return kResultOk;
}

// Needs both parts before it does anything. The listener hears the value first, then the change is
// queued for processing; the result reflects the queue, so kResultFalse can follow a listener call
// that did take place.
tresult PLUGIN_API VST3HostContext::performEdit(ParamID id, ParamValue value) {
    VST3Parameters* parameters = m_callbacks.parameters();
    VST3Processing* processing = m_callbacks.processing();
    if (parameters == nullptr || processing == nullptr)
        return kResultFalse;
    if (ParameterListener* listener = parameters->listener())
        listener->valueChanged(static_cast<std::int32_t>(id), value);
    return processing->queueParameterChange(id, value, 0, false) ? kResultOk : kResultFalse;
}

tresult PLUGIN_API VST3HostContext::endEdit(ParamID id) {
    VST3Parameters* parameters = m_callbacks.parameters();
    if (parameters == nullptr)
        return kResultFalse;
    if (ParameterListener* listener = parameters->listener())
        listener->endEdit(static_cast<std::int32_t>(id));
    return kResultOk;
}

// Succeeds when at least one flag was acted on. 0x10 rebuilds the parameters and then requests a
// display update, 0x04 requests the update alone, 0x20 rebuilds the two MIDI tables, and 0x02 by
// itself returns kResultFalse.
tresult PLUGIN_API VST3HostContext::restartComponent(int32 flags) {
    tresult result = kResultFalse;
    if (VST3Parameters* parameters = m_callbacks.parameters()) {
        if ((flags & kParamTitlesChanged) != 0) {
            // Rebuilt before the display update is requested, so the update concerns the new list.
            parameters->rebuild();
            result = kResultOk;
        }
        if ((flags & (kParamValuesChanged | kParamTitlesChanged)) != 0) {
            parameters->requestDisplayUpdate();
            result = kResultOk;
        }
    }
    if (VST3Processing* processing = m_callbacks.processing();
        processing != nullptr && (flags & kMidiCCAssignmentChanged) != 0) {
        processing->rebuildMidiControllerTable();
        processing->rebuildProgramChangeTable();
        result = kResultOk;
    }
    return result;
}

// The selected unit isn't used; any selection rebuilds the program change table, and the answer is
// kResultOk even without a processing part.
tresult PLUGIN_API VST3HostContext::notifyUnitSelection(UnitID) {
    if (VST3Processing* processing = m_callbacks.processing())
        processing->rebuildProgramChangeTable();
    return kResultOk;
}

tresult PLUGIN_API VST3HostContext::notifyProgramListChange(ProgramListID, int32) {
    return kResultOk;
}

std::int32_t PLUGIN_API VST3HostContext::odsHostRequest(std::int32_t code, std::int64_t value, void* pointer) {
    // The upper 16 bits are the prefix and the lower 16 the request: 0xAAAA0003 splits into 0xAAAA
    // and 3. The unsigned cast keeps a negative code from filling the shifted value with sign
    // bits.
    if ((static_cast<std::uint32_t>(code) >> 16) != kODSFromPlugin)
        return 0;
    EditorBaseUIA::dispatchODSRequest(m_callbacks.editor(), static_cast<std::uint16_t>(code & 0xFFFF), value, pointer);
    // Tells the plug-in that the prefix was recognised, not how the dispatch went.
    return 1;
}

// ---- attribute list

template <class Kind> const Kind* VST3HostAttributeList::find(AttrID id) const {
    if (id == nullptr)
        return nullptr;
    // The map's std::less<> allows a search by string_view, without building a std::string for
    // each lookup.
    const auto found = m_values.find(std::string_view(id));
    // get_if gives null for another kind, so no conversion takes place: a value stored by setInt
    // isn't found by getFloat.
    return found == m_values.end() ? nullptr : std::get_if<Kind>(&found->second);
}

tresult PLUGIN_API VST3HostAttributeList::queryInterface(const TUID queried, void** object) {
    if (answer<IAttributeList>(this, queried, object))
        return kResultOk;
    // Goes through IAttributeList so that FUnknown and IAttributeList queries yield the same
    // pointer.
    if (FUnknownPrivate::iidEqual(queried, FUnknown::iid)) {
        addRef();
        *object = static_cast<IAttributeList*>(this);
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API VST3HostAttributeList::setInt(AttrID id, int64 value) {
    if (id == nullptr)
        return kInvalidArgument;
    // An id has one value whatever its kind, so this replaces a string or float stored under it.
    // The explicit std::int64_t picks the variant's alternative without ambiguity.
    m_values.insert_or_assign(std::string(id), Value(std::int64_t(value)));
    return kResultOk;
}

tresult PLUGIN_API VST3HostAttributeList::getInt(AttrID id, int64& value) {
    const auto* stored = find<std::int64_t>(id);
    if (stored == nullptr)
        return kResultFalse;
    value = *stored;
    return kResultOk;
}

tresult PLUGIN_API VST3HostAttributeList::setFloat(AttrID id, double value) {
    if (id == nullptr)
        return kInvalidArgument;
    m_values.insert_or_assign(std::string(id), Value(value));
    return kResultOk;
}

tresult PLUGIN_API VST3HostAttributeList::getFloat(AttrID id, double& value) {
    const auto* stored = find<double>(id);
    if (stored == nullptr)
        return kResultFalse;
    value = *stored;
    return kResultOk;
}

// The string must end in a zero, since its length is found by scanning; null is stored as an empty
// string.
tresult PLUGIN_API VST3HostAttributeList::setString(AttrID id, const TChar* string) {
    if (id == nullptr)
        return kInvalidArgument;
    std::u16string text;
    if (string != nullptr)
        text = std::u16string(reinterpret_cast<const char16_t*>(string));
    m_values.insert_or_assign(std::string(id), Value(std::move(text)));
    return kResultOk;
}

tresult PLUGIN_API VST3HostAttributeList::getString(AttrID id, TChar* string, uint32 sizeInBytes) {
    const auto* stored = find<std::u16string>(id);
    if (stored == nullptr)
        return kResultFalse;
    // With no room for even a terminator nothing is written, yet the result is kResultOk because
    // the value exists.
    if (string == nullptr || sizeInBytes < sizeof(TChar))
        return kResultOk;
    // One unit is kept for the zero: 8 bytes hold 4 units, so "HELLO" comes back as "HEL". The cut
    // is silent.
    const std::size_t count = std::min<std::size_t>(stored->size(), sizeInBytes / sizeof(TChar) - 1);
    std::memcpy(string, stored->data(), count * sizeof(TChar));
    string[count] = 0;
    return kResultOk;
}

tresult PLUGIN_API VST3HostAttributeList::setBinary(AttrID id, const void* data, uint32 sizeInBytes) {
    // Null data is accepted with size 0 and stores an empty block.
    if (id == nullptr || (data == nullptr && sizeInBytes > 0))
        return kInvalidArgument;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_values.insert_or_assign(std::string(id), Value(std::vector<std::uint8_t>(bytes, bytes + sizeInBytes)));
    return kResultOk;
}

// Hands out a pointer into the stored block, not a copy. It holds until the id is set again or the
// list is destroyed. On failure the size becomes 0 and data keeps its old value.
tresult PLUGIN_API VST3HostAttributeList::getBinary(AttrID id, const void*& data, uint32& sizeInBytes) {
    const auto* stored = find<std::vector<std::uint8_t>>(id);
    if (stored == nullptr) {
        sizeInBytes = 0;
        return kResultFalse;
    }
    data = stored->data();
    sizeInBytes = static_cast<uint32>(stored->size());
    return kResultOk;
}

// ---- message

tresult PLUGIN_API VST3HostMessage::queryInterface(const TUID queried, void** object) {
    if (answer<IMessage>(this, queried, object))
        return kResultOk;
    if (FUnknownPrivate::iidEqual(queried, FUnknown::iid)) {
        addRef();
        *object = static_cast<IMessage*>(this);
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}

// The message holds the list's reference, so a caller that wants the list to outlive the message
// has to add its own.
IAttributeList* PLUGIN_API VST3HostMessage::getAttributes() {
    if (!m_attributes)
        m_attributes = owned(new VST3HostAttributeList);
    return m_attributes;
}

// ---- integration-standard calls into a plug-in

ods::IODS1Plugin* queryODSPluginInterface(IEditController* controller) {
    if (controller == nullptr)
        return nullptr;
    // The reference that queryInterface adds leaves with the returned pointer; the helpers below
    // hold a separate one just for their call.
    void* object = nullptr;
    if (controller->queryInterface(ods::IODS1Plugin::iid, &object) != kResultOk)
        return nullptr;
    return static_cast<ods::IODS1Plugin*>(object);
}

namespace {

// The plug-in must not be null; the three callers check that first. Prefix and code are merged
// into the single index the interface takes.
std::intptr_t callODSPlugin(ods::IODS1Plugin* plugin, std::uint32_t prefix, std::uint16_t code, std::int64_t value,
                            void* pointer) {
    const IPtr<ods::IODS1Plugin> held(plugin); // one reference for the call
    return held->odsPluginCall(odsIndex(prefix, code), value, pointer, 0.0f);
}

} // namespace

// True just when the plug-in answers with something other than 0; a null plug-in counts as a
// refusal.
bool odsPluginRequest(ods::IODS1Plugin* plugin, std::uint16_t code, void* pointer) {
    return plugin != nullptr && callODSPlugin(plugin, kODSRequest, code, 0, pointer) != 0;
}

// The answer comes back in a zeroed record whose address is passed as the pointer. Either output
// may be null when the caller has no use for it, and both stay unchanged when the plug-in answers
// 0.
bool odsPluginQuery(ods::IODS1Plugin* plugin, std::uint16_t code, void** pointer, bool* flag) {
    if (plugin == nullptr)
        return false;
    struct {
        void* pointer;
        std::uint8_t flag;
        std::uint8_t padding[7];
    } record{};
    // The plug-in writes into this record, so its layout has to stay fixed: 8 bytes of pointer, 1
    // of flag and 7 of padding. A build with 4-byte pointers stops here.
    static_assert(sizeof(record) == 16);
    if (callODSPlugin(plugin, kODSQuery, code, 0, &record) == 0)
        return false;
    if (pointer != nullptr)
        *pointer = record.pointer;
    if (flag != nullptr)
        *flag = record.flag != 0;
    return true;
}

// Unlike the request and query calls, which pass 0, this one carries a number next to the pointer.
bool odsPluginSet(ods::IODS1Plugin* plugin, std::uint16_t code, void* pointer, std::int64_t value) {
    return plugin != nullptr && callODSPlugin(plugin, kODSSend, code, value, pointer) != 0;
}

} // namespace OV::HOSTING
