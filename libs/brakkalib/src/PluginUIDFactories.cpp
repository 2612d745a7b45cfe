/*
 * Supplies the text form of VST2 and VST3 identifiers and the category label of a descriptor, and
 * registers them as one factory for each of the two kinds. The registration runs once, on the
 * first call.
 */
#include "OV/BRKCOMMON/HOSTING/PluginUIDFactories.h"

#include "OV/HOSTING/PluginDescriptor.h"
#include "OV/HOSTING/PluginUIDFactory.h"

#include <cstdio>

namespace OV::BRKCOMMON::HOSTING {

using namespace OV::HOSTING;

std::string vst2UidText(const PluginUID& uid) {
    const auto& vst2 = dynamic_cast<const VST2UID&>(uid);
    // An id with its top bit set prints as a negative number: 0xFFFFFFFF gives "-1".
    return std::to_string(static_cast<std::int32_t>(vst2.id));
}

std::string vst3UidText(const PluginUID& uid) {
    const auto& c = dynamic_cast<const VST3UID&>(uid).cid;
    char text[33];
    // Bytes 0 to 3 print as one little-endian word and bytes 4 to 7 as two, so 01 02 03 04 starts
    // the text with 04030201; the rest keep storage order. The 32 digits and the terminator fill
    // the buffer.
    std::snprintf(text, sizeof text, "%08X%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X",
                  unsigned(c[0] | c[1] << 8 | c[2] << 16 | unsigned(c[3]) << 24), unsigned(c[4] | c[5] << 8),
                  unsigned(c[6] | c[7] << 8), c[8], c[9], c[10], c[11], c[12], c[13], c[14], c[15]);
    return text;
}

std::optional<std::reference_wrapper<const std::string>> descriptorCategory(const PluginDescriptor& descriptor) {
    static const std::string instrument = "INSTR";
    static const std::string effect = "FX";
    // Tested first, so a descriptor with both flags is labelled INSTR.
    if (descriptor.categoryFlags & kCategoryInstrument)
        return std::cref(instrument);
    if (descriptor.categoryFlags & kCategoryEffect)
        return std::cref(effect);
    return std::nullopt;
}

bool registerPluginUIDFactories() {
    static const bool registered = [] {
        registerPluginUIDFactory(PluginUIDFactory(VST2UID::kKind, vst2UidText, descriptorCategory));
        registerPluginUIDFactory(PluginUIDFactory(VST3UID::kKind, vst3UidText, descriptorCategory));
        return true;
    }();
    return registered;
}

} // namespace OV::BRKCOMMON::HOSTING
