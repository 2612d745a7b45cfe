/*
 * Maps the host's general parameter, preset and state calls onto a VST3 component and its edit
 * controller. Parameter descriptions are read into a table keyed by parameter id, while values and
 * texts are asked of the controller on each call. A value set here goes to the controller and into
 * the processing part's queue; changes coming back from the audio side reach the controller in
 * flushDisplayUpdate. Choosing a program sets the program-change parameter, loads the program's
 * data into the component, or does both. Saving and loading pick their format by the state's kind,
 * with a VST3 preset image as the general one.
 */
#include "VST3Parts.h"

#include "OV/GP/StringUtils.h"
#include "OV/HOSTING/VST3/VST3Plugin.h"
#include "VST3Processing.h"
#include "kit/BufferStream.h"
#include "kit/PresetFile.h"

#include <algorithm>

namespace OV::HOSTING {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// A raw chunk as a VST 2 state image ("VstW", then a bank "CcnK" holding the chunk), rewound; null when it cannot be
// written.
IPtr<BufferStream> wrapAsVST2State(const PluginState& state) {
    IPtr<BufferStream> wrapped = owned(new BufferStream);
    if (!VST2StateWriter::write(wrapped, state.data(), state.size()))
        return nullptr;
    // The reader starts at the stream's current position, so the image must be handed over from
    // its beginning.
    wrapped->rewind();
    return wrapped;
}

// The answer of parameterId and parameterIndex when nothing matches.
constexpr std::uint32_t kNoId = 0xFFFFFFFFu;
// This and the next limit cap the counts a plug-in reports at 4096, which bounds the nested search
// in the VST3Presets constructor.
constexpr std::int32_t kMaxUnits = 1 << 12;
constexpr std::int32_t kMaxProgramLists = 1 << 12;

// Stops at the first zero or at the capacity, so a String128 that a plug-in filled without a
// terminator is not read past its 128 units.
std::string utf8(const TChar* text, std::size_t capacity) {
    std::size_t length = 0;
    while (length < capacity && text[length] != 0)
        ++length;
    return GP::wideToUtf8(reinterpret_cast<const char16_t*>(text), length);
}

ParameterInfo recordOf(const Vst::ParameterInfo& raw) {
    ParameterInfo info;
    info.name = utf8(raw.title, 128);
    // Counts UTF-8 bytes, not characters: a title "Größe" has 5 characters and gives 7.
    info.textLength = static_cast<std::int32_t>(info.name.size());
    info.shortName = utf8(raw.units, 128);
    // One step means two states, hence a switch. Both 0 (stepless) and 2 or more count as
    // continuous; the record's stepCount still tells them apart.
    info.kind = raw.stepCount == 1 ? kParameterSwitch : kParameterContinuous;
    info.automatable = (raw.flags & Vst::ParameterInfo::kCanAutomate) != 0;
    info.readOnly = (raw.flags & Vst::ParameterInfo::kIsReadOnly) != 0;
    info.bypass = (raw.flags & Vst::ParameterInfo::kIsBypass) != 0;
    // VST3 values are normalized, so the range is fixed and the default below needs no scaling.
    info.minimum = 0.0f;
    info.maximum = 1.0f;
    info.defaultValue = static_cast<float>(raw.defaultNormalizedValue);
    info.stepCount = raw.stepCount;
    info.flags = raw.flags;
    return info;
}

template <class Interface> IPtr<Interface> queried(FUnknown* object) {
    if (object == nullptr)
        return nullptr;
    void* answer = nullptr;
    if (object->queryInterface(Interface::iid, &answer) != kResultOk || answer == nullptr)
        return nullptr;
    // queryInterface has already added a reference for the caller; owned takes that one over
    // instead of adding a second.
    return owned(static_cast<Interface*>(answer));
}

} // namespace

// ---- parameters

VST3Parameters::VST3Parameters(VST3Plugin* plugin) : m_plugin(plugin) {
    // Reads through the plug-in's controller, which must therefore exist before this part is made;
    // without one the table stays empty.
    rebuild();
}

std::int32_t VST3Parameters::count() const {
    IEditController* controller = m_plugin->controller();
    // A negative count becomes 0 and one above 65536 is cut, so positions past the cap are never
    // read.
    return controller == nullptr ? 0 : std::clamp<int32>(controller->getParameterCount(), 0, kVST3MaxParameters);
}

double VST3Parameters::value(std::int32_t id) const {
    IEditController* controller = m_plugin->controller();
    return controller == nullptr ? 0.0 : controller->getParamNormalized(ParamID(id));
}

void VST3Parameters::displayText(std::int32_t id, std::string& text) const {
    text.clear();
    IEditController* controller = m_plugin->controller();
    if (controller == nullptr)
        return;
    String128 buffer{};
    if (controller->getParamStringByValue(ParamID(id), controller->getParamNormalized(ParamID(id)), buffer) ==
        kResultOk)
        text = utf8(buffer, 128);
}

void VST3Parameters::setValue(std::int32_t id, double value) {
    if (IEditController* controller = m_plugin->controller())
        controller->setParamNormalized(ParamID(id), value);
    // The controller already has the value, so the change is queued with false; setValueAt, which
    // leaves the controller out, passes true.
    if (VST3Processing* processing = m_plugin->vst3Processing())
        processing->queueParameterChange(ParamID(id), value, 0, false);
}

void VST3Parameters::setValueAt(std::int32_t id, double value, std::int32_t samplePosition) {
    if (VST3Processing* processing = m_plugin->vst3Processing())
        processing->queueParameterChange(ParamID(id), value, samplePosition, true);
}

const ParameterInfo* VST3Parameters::record(std::int32_t id) const {
    // Ids are unsigned in VST3 but arrive signed here; the cast restores them, so -2147483648
    // finds id 0x80000000. The returned pointer holds only until the next rebuild.
    const auto found = m_positions.find(std::uint32_t(id));
    return found == m_positions.end() ? nullptr : &m_records[std::size_t(found->second)];
}

bool VST3Parameters::nameText(std::int32_t id, std::string& text, std::int32_t maximumLength) const {
    const ParameterInfo* stored = record(id);
    if (stored == nullptr)
        return false;
    // The limit counts UTF-8 bytes. A negative one gives an empty text, and the call still returns
    // true.
    text = stored->name.substr(0, std::size_t(std::max(0, maximumLength)));
    return true;
}

bool VST3Parameters::info(std::int32_t id, ParameterInfo& info) const {
    const ParameterInfo* stored = record(id);
    if (stored == nullptr)
        return false;
    info = *stored;
    return true;
}

// Asks the controller directly, while parameterIndex answers from the table. The two match only as
// long as rebuild has run since the controller's list last changed.
std::uint32_t VST3Parameters::parameterId(std::int32_t position) const {
    IEditController* controller = m_plugin->controller();
    Vst::ParameterInfo raw{};
    if (controller == nullptr || position < 0 || position >= count() ||
        controller->getParameterInfo(position, raw) != kResultOk)
        return kNoId;
    return raw.id;
}

std::uint32_t VST3Parameters::parameterIndex(std::uint32_t id) const {
    const auto found = m_positions.find(id);
    return found == m_positions.end() ? kNoId : std::uint32_t(found->second);
}

void VST3Parameters::flushDisplayUpdate() {
    PluginParameters::flushDisplayUpdate();
    IEditController* controller = m_plugin->controller();
    VST3Processing* processing = m_plugin->vst3Processing();
    if (controller == nullptr || processing == nullptr)
        return;
    // Sets the controller directly instead of calling setValue, which would queue the same change
    // for the audio side once more.
    processing->drainControllerChanges(
        [controller](ParamID id, double value) { controller->setParamNormalized(id, value); });
}

void VST3Parameters::rebuild() {
    const std::int32_t n = count();
    m_positions.clear();
    m_records.clear();
    // Zero also covers a missing controller, so the loop below can use the pointer without a
    // check.
    if (n == 0)
        return;
    ParameterInfo blank;
    blank.textLength = 0;
    blank.maximum = 1.0f;
    blank.defaultValue = 0.5f;
    m_records.assign(std::size_t(n), blank);
    IEditController* controller = m_plugin->controller();
    for (std::int32_t i = 0; i < n; ++i) {
        Vst::ParameterInfo raw{};
        controller->getParameterInfo(i, raw);
        m_records[std::size_t(i)] = recordOf(raw);
        // If two parameters report the same id, the later position wins.
        m_positions[raw.id] = i;
    }
}

// ---- presets

VST3UnitInterfaces::VST3UnitInterfaces(IEditController* owner)
    : unitInfo(queried<IUnitInfo>(owner)), programListData(queried<IProgramListData>(owner)),
      unitData(queried<IUnitData>(owner)), controller(owner) {}

// Notes for each unit which program list it uses, then selects a first program. That selection
// already calls the plug-in's component and parameters part, so both must exist by now.
VST3Presets::VST3Presets(VST3Plugin* plugin)
    : m_plugin(plugin), m_units(std::make_unique<VST3UnitInterfaces>(plugin->controller())) {
    if (IUnitInfo* units = m_units->unitInfo) {
        const int32 unitCount = std::clamp<int32>(units->getUnitCount(), 0, kMaxUnits);
        const int32 listCount = std::clamp<int32>(units->getProgramListCount(), 0, kMaxProgramLists);
        for (int32 u = 0; u < unitCount; ++u) {
            UnitInfo unit{};
            if (units->getUnitInfo(u, unit) != kResultOk || listCount == 0)
                continue;
            // A unit names its list by id, but getProgramListInfo wants a position, so both are
            // kept. With lists of ids 3 and 7, a unit naming 7 is stored as {7, 1}. A unit whose
            // list id matches none gets no entry.
            for (int32 j = 0; j < listCount; ++j) {
                ProgramListInfo list{};
                if (units->getProgramListInfo(j, list) == kResultOk && list.id == unit.programListId) {
                    m_unitLists[unit.id] = {list.id, j};
                    break;
                }
            }
        }
    }
    const std::int32_t programs = count();
    // A program that cannot be loaded is passed over for the next; if all fail, construction still
    // succeeds.
    for (std::int32_t i = 0; i < programs; ++i) {
        if (select({0, i}))
            break;
    }
}

VST3Presets::~VST3Presets() = default;

const VST3Presets::ProgramList* VST3Presets::selectedList() const {
    if (!m_units->unitInfo)
        return nullptr;
    // The selected unit is asked for each time, so count and presetName follow when the controller
    // moves to another unit. A unit without a program list gives null.
    const auto found = m_unitLists.find(m_units->unitInfo->getSelectedUnit());
    return found == m_unitLists.end() ? nullptr : &found->second;
}

std::int32_t VST3Presets::count() const {
    const ProgramList* list = selectedList();
    ProgramListInfo info{};
    if (list == nullptr || m_units->unitInfo->getProgramListInfo(list->position, info) != kResultOk)
        return 0;
    return std::max<int32>(info.programCount, 0);
}

std::optional<ParamID> VST3Presets::programChangeParameter() const {
    IEditController* controller = m_plugin->controller();
    if (controller == nullptr || !m_units->unitInfo)
        return std::nullopt;
    const UnitID unit = m_units->unitInfo->getSelectedUnit();
    // Searches the controller's current list rather than the stored table, whose records do not
    // carry the unit id.
    const int32 n = std::clamp<int32>(controller->getParameterCount(), 0, kVST3MaxParameters);
    for (int32 i = 0; i < n; ++i) {
        Vst::ParameterInfo info{};
        if (controller->getParameterInfo(i, info) == kResultOk &&
            (info.flags & Vst::ParameterInfo::kIsProgramChange) != 0 && info.unitId == unit)
            return info.id;
    }
    return std::nullopt;
}

PresetLocation VST3Presets::current() const {
    if (!m_units->unitInfo)
        return {0, 0};
    if (const auto parameter = programChangeParameter()) {
        const double value = m_plugin->parameters()->value(static_cast<std::int32_t>(*parameter));
        // Reverses the index / count that selectProgram writes: with 8 programs, index 3 is set as
        // 0.375 and read back as 8 * 0.375 = 3.
        return {0, static_cast<std::int32_t>(count() * value)};
    }
    // Without a program-change parameter the controller cannot tell the program, so the last one
    // whose data was loaded stands in.
    return m_lastSelection;
}

std::string VST3Presets::presetName(const PresetLocation& location) const {
    const ProgramList* list = selectedList();
    String128 name{};
    if (list == nullptr || m_units->unitInfo->getProgramName(list->id, location.index, name) != kResultOk)
        return {};
    return utf8(name, 128);
}

bool VST3Presets::select(const PresetLocation& location) {
    if (m_busy)
        return true; // a select from inside a select is not nested
    // Setting a parameter or a state runs plug-in code, which can call back into the host and
    // arrive at select again.
    m_busy = true;
    const bool result = selectProgram(location);
    m_busy = false;
    return result;
}

// Tries the program's own data, then the unit's data, and sets the program-change parameter if
// there is one. With neither data nor parameter it returns false.
bool VST3Presets::selectProgram(const PresetLocation& location) {
    if (!m_units->unitInfo)
        return false;
    const std::int32_t programs = count();
    if (location.index < 0 || location.index >= programs)
        return false;
    IPtr<BufferStream> stream = owned(new BufferStream);
    const UnitID unit = m_units->unitInfo->getSelectedUnit();
    bool haveData = false;
    const auto list = m_unitLists.find(unit);
    if (m_units->programListData && list != m_unitLists.end())
        haveData = m_units->programListData->getProgramData(list->second.id, location.index, stream) == kResultOk;
    if (!haveData && m_units->unitData) {
        // A failed getProgramData may have written part of its data, so the unit data starts on a
        // new stream.
        stream = owned(new BufferStream);
        haveData = m_units->unitData->getUnitData(unit, stream) == kResultOk;
    }
    stream->rewind();
    bool result = false;
    if (const auto parameter = programChangeParameter()) {
        // The parameter is set before the state, so data loaded below has the last word on the
        // component.
        m_plugin->parameters()->setValue(static_cast<std::int32_t>(*parameter), double(location.index) / programs);
        result = true;
    }
    // With the parameter alone, m_lastSelection stays as it was; current() reads the parameter in
    // that case.
    if (!haveData)
        return result;
    tresult answer = m_plugin->component()->setState(stream);
    // Only a component that does not implement setState passes the data on to the controller. Any
    // other failure ends the call with false, even though the parameter may already be set.
    if (answer == kNotImplemented && m_plugin->controller() != nullptr) {
        stream->rewind();
        answer = m_plugin->controller()->setComponentState(stream);
    }
    if (answer != kResultOk)
        return false;
    m_lastSelection = location;
    return true;
}

// ---- state

VST3Serializer::VST3Serializer(VST3Plugin* plugin)
    : ODSPluginSerializer(plugin), OVSoundPluginSerializer(plugin), m_plugin(plugin) {}

bool VST3Serializer::save(PluginState& state) {
    if (state.kind() == kStateODS)
        return saveODS(state);
    // A sound state asked of a plug-in without that support falls through and is saved as a preset
    // image, which marks it kStateChunk.
    if (state.kind() == kStateOVSound && m_plugin->supportsOVSound())
        return saveOVSound(state);
    IPtr<BufferStream> stream = owned(new BufferStream);
    if (!PresetFile::savePreset(stream, m_plugin->classId(), m_plugin->component(), m_plugin->controller()))
        return false;
    const auto& bytes = stream->bytes();
    return state.assign(bytes.data(), bytes.size(), true, kStateChunk);
}

bool VST3Serializer::load(const PluginState& state) {
    if (state.kind() == kStateOVSound && m_plugin->supportsOVSound())
        return loadOVSound(state);
    if (state.kind() == kStateODS)
        return loadODS(state);
    // A sound state can still arrive here when the plug-in lacks the support; it is then treated
    // like a chunk.
    if (state.kind() != kStateChunk && state.kind() != kStateReadAsChunk && state.kind() != kStateOVSound)
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(state.data());
    // A VST3 preset image begins with these four characters. Data that is shorter, null or
    // different goes to loadRawChunk.
    if (state.size() >= 4 && bytes != nullptr && bytes[0] == 'V' && bytes[1] == 'S' && bytes[2] == 'T' &&
        bytes[3] == '3') {
        IPtr<BufferStream> stream = owned(new BufferStream(bytes, state.size()));
        return PresetFile::loadPreset(stream, m_plugin->classId(), m_plugin->component(), m_plugin->controller());
    }
    return loadRawChunk(state);
}

bool VST3Serializer::loadRawChunk(const PluginState& state) {
    IPtr<BufferStream> raw = owned(new BufferStream(state.data(), state.size()));
    IPtr<BufferStream> wrapped = wrapAsVST2State(state);
    IComponent* component = m_plugin->component();
    bool accepted = false;
    if (wrapped)
        accepted = component->setState(wrapped) == kResultOk;
    if (!accepted) {
        raw->rewind();
        // When the component refuses both forms, the load ends before the controller is touched.
        if (component->setState(raw) != kResultOk)
            return false;
    }
    IEditController* controller = m_plugin->controller();
    if (controller == nullptr)
        return true;
    if (wrapped) {
        // The component has already read this stream, so it must start over for the controller.
        // The wrapped form is tried first here even if the component took only the raw one.
        wrapped->rewind();
        if (controller->setComponentState(wrapped) == kResultOk)
            return true;
    }
    raw->rewind();
    // False here means the controller refused the state, but the component has taken it by then.
    return controller->setComponentState(raw) == kResultOk;
}

} // namespace OV::HOSTING
