/*
 * Saves an effect's state and loads it back, choosing the format by the state's kind and the
 * effect's abilities. An effect with program chunks supplies its own opaque block; for others a
 * bank is built by selecting each program in turn and reading its parameters and name. Loading
 * follows the stored kind and, for a bank, applies only as many programs and values as the effect
 * has. Both bank paths work on the live effect, so the order of selecting programs and setting
 * values matters.
 */
#include "OV/GP/MemoryStorage.h"
#include "OV/GP/Stream.h"
#include "OV/GP/StringUtils.h"
#include "OV/HOSTING/VST2/VST2Parts.h"
#include "OV/HOSTING/VST2/VST2Plugin.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

namespace OV::HOSTING {

using namespace VST2;

namespace {

// Reaching the end counts as healthy because the last read of a complete bank stops exactly there.
bool streamHealthy(const OV::GP::IStorage& storage) {
    return storage.state() == OV::GP::kStorageOk || storage.state() == OV::GP::kStorageAtEnd;
}

// A program name as the bank stores it: at most 24 UTF-16 units, little-endian, zero-filled to 50 bytes.
std::array<std::uint8_t, kBankNameBytes> bankName(const std::string& text) {
    std::array<std::uint8_t, kBankNameBytes> bytes{};
    const std::u16string units = OV::GP::toWide(text);
    for (std::size_t i = 0; i < std::min(units.size(), kBankNameUnits); ++i) {
        // Low byte first: U+20AC is stored as AC 20. With at most 24 units in 50 bytes, the last
        // two bytes stay zero and end the name.
        bytes[2 * i] = static_cast<std::uint8_t>(units[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(units[i] >> 8);
    }
    return bytes;
}

std::string bankNameText(const std::array<std::uint8_t, kBankNameBytes>& bytes) {
    std::u16string units;
    // Joins byte pairs back into units, AC 20 giving 0x20AC, up to the first zero unit or the end
    // of the array.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto unit = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
        if (unit == 0)
            break;
        units.push_back(unit);
    }
    return OV::GP::wideToUtf8(units);
}

} // namespace

VST2Serializer::VST2Serializer(VST2Plugin* plugin)
    : ODSPluginSerializer(plugin), OVSoundPluginSerializer(plugin), m_plugin(plugin) {}

// The ODS and OVSound kinds are handled before the effect is checked; what remains is saved as a
// chunk if the effect offers one, otherwise as a parameter bank.
bool VST2Serializer::save(PluginState& state) {
    if (state.kind() == kStateODS)
        return saveODS(state);
    if (state.kind() == kStateOVSound && m_plugin->supportsOVSound())
        return saveOVSound(state);
    if (m_plugin->effect() == nullptr)
        return false;
    if (m_plugin->hasProgramChunks()) {
        void* chunk = nullptr;
        const std::intptr_t size = m_plugin->dispatch(effGetChunk, 0, 0, &chunk);
        // An effect that sets no pointer or reports no bytes has nothing to save, and the state is
        // left unassigned.
        if (chunk == nullptr || size <= 0)
            return false;
        return state.assign(chunk, static_cast<std::uint64_t>(size), false, kStateChunk);
    }
    return saveBank(state);
}

// Writes five header words, then each program's values and name, then the values that were current
// before saving. An effect without programs is saved as one program: select does nothing then, and
// its present values are written with an empty name.
bool VST2Serializer::saveBank(PluginState& state) {
    VST2Presets& presets = *m_plugin->vst2Presets();
    PluginParameters& parameters = *m_plugin->parameters();
    const std::uint64_t programs = std::max(1, presets.count());
    const std::uint64_t values = static_cast<std::uint64_t>(parameters.count());
    // Each program takes a name and one 4-byte value per parameter, and the current values add one
    // more set; 20 is the five header words. With 2 programs and 3 parameters: 2 * 50 + 3 * 3 * 4
    // + 20 = 156 bytes.
    const std::uint64_t bytes = programs * kBankNameBytes + values * (programs + 1) * 4 + 20;
    const std::int32_t current = presets.current().index;

    OV::GP::MemoryStorage storage;
    storage.setFixedSize(true);
    std::vector<float> remembered;
    // The memory for the values is obtained before any program is switched, so running out of it
    // leaves the effect untouched.
    try {
        remembered.resize(values);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!storage.open(OV::GP::kStorageWrite, bytes, 1.0f))
        return false;
    OV::GP::Stream stream(&storage);
    stream.writeI32(kBankTag);
    stream.writeI32(kBankProgramsLayout);
    stream.writeI32(static_cast<std::int32_t>(programs));
    stream.writeI32(current);
    stream.writeI32(static_cast<std::int32_t>(values));
    // Must run before the loop below, since selecting a program replaces the current values,
    // unsaved edits included.
    for (std::uint64_t p = 0; p < values; ++p)
        remembered[p] = static_cast<float>(parameters.value(static_cast<std::int32_t>(p)));
    for (std::uint64_t i = 0; i < programs && streamHealthy(storage); ++i) {
        presets.select({0, static_cast<std::int32_t>(i)});
        for (std::uint64_t p = 0; p < values; ++p)
            stream.writeF32(static_cast<float>(parameters.value(static_cast<std::int32_t>(p))));
        // The program is already selected, so a name lookup that has to go through the current
        // program needs no further switch.
        const auto name = bankName(presets.presetName({0, static_cast<std::int32_t>(i)}));
        stream.writeBytes(name.data(), name.size());
    }
    presets.select({0, std::min(static_cast<std::int32_t>(programs - 1), current)});
    // Unlike the loop above, this one does not stop on a failed write, so the effect gets its
    // values back even when saving fails.
    for (std::uint64_t p = 0; p < values; ++p) {
        stream.writeF32(remembered[p]);
        // Saving leaves the effect as it found it: the current program with the values it had.
        parameters.setValue(static_cast<std::int32_t>(p), remembered[p]);
    }
    if (!streamHealthy(storage))
        return false;
    return state.assign(storage.data(), bytes, true, kStateParameterBank);
}

// An OVSound state goes to the effect as a plain chunk when the plugin lacks OVSound support. For
// chunks, true means the data was handed over; the effect's answer is not examined.
bool VST2Serializer::load(const PluginState& state) {
    if (state.kind() == kStateOVSound && m_plugin->supportsOVSound())
        return loadOVSound(state);
    switch (state.kind()) {
    case kStateChunk:
    case kStateReadAsChunk:
    case kStateOVSound:
        m_plugin->dispatch(effSetChunk, 0, static_cast<std::intptr_t>(state.size()), const_cast<void*>(state.data()));
        return true;
    case kStateParameterBank:
        return loadBank(state);
    case kStateODS:
        return loadODS(state);
    default:
        return false;
    }
}

bool VST2Serializer::loadBank(const PluginState& state) {
    OV::GP::MemoryStorage storage;
    if (state.data() == nullptr || !storage.open(state.data(), state.size()))
        return false;
    OV::GP::Stream stream(&storage);
    // Every loop below also stops at the first read past the data: no count in the bank drives it further.
    const auto readable = [&storage] { return streamHealthy(storage); };
    if (stream.readI32() != kBankTag || !readable())
        return false;
    VST2Presets& presets = *m_plugin->vst2Presets();
    PluginParameters& parameters = *m_plugin->parameters();
    const std::int32_t layout = stream.readI32();
    if (layout == kBankProgramsLayout) {
        // Read as unsigned, a negative count becomes a very large one, and the minimum below then
        // picks the effect's own count.
        const auto stored = static_cast<std::uint32_t>(stream.readI32());
        const std::int32_t storedCurrent = stream.readI32();
        const std::uint32_t programs = std::min(static_cast<std::uint32_t>(std::max(1, presets.count())), stored);
        const auto storedValues = static_cast<std::uint32_t>(stream.readI32());
        const std::uint32_t values = std::min(static_cast<std::uint32_t>(parameters.count()), storedValues);
        for (std::uint32_t i = 0; i < programs && readable(); ++i) {
            presets.select({0, static_cast<std::int32_t>(i)});
            for (std::uint32_t p = 0; p < values && readable(); ++p) {
                const float value = stream.readF32();
                // Checked again after the read, so a value from a failed read never reaches the
                // effect.
                if (readable())
                    parameters.setValue(static_cast<std::int32_t>(p), value);
            }
            // Values the effect has no parameter for are read and dropped to reach the name: with
            // 5 stored and 3 present, two floats are skipped.
            for (std::uint32_t p = values; p < storedValues && readable(); ++p)
                stream.readF32();
            std::array<std::uint8_t, kBankNameBytes> name{};
            storage.read(name.data(), name.size());
            if (readable())
                presets.setProgramName(static_cast<std::int32_t>(i), bankNameText(name));
        }
        // An index past the end is lowered to the last program, 7 of 4 becoming 3, and select
        // raises a negative one to 0. Values are set afterwards because selecting would replace
        // them.
        presets.select({0, std::min(static_cast<std::int32_t>(programs) - 1, storedCurrent)});
        for (std::uint32_t p = 0; p < values && readable(); ++p) {
            const float value = stream.readF32();
            if (readable())
                parameters.setValue(static_cast<std::int32_t>(p), value);
        }
    } else if (layout == kBankValuesLayout) {
        // This layout has a single set of values and no programs or names, so the values go to
        // whichever program is current. A negative count runs no loop.
        const std::int32_t stored = stream.readI32();
        const std::int32_t values = std::min(parameters.count(), stored);
        for (std::int32_t p = 0; p < values && readable(); ++p) {
            const float value = stream.readF32();
            if (readable())
                parameters.setValue(p, value);
        }
    } else {
        return false;
    }
    return readable();
}

} // namespace OV::HOSTING
