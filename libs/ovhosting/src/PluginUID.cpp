/*
 * Gives the two identifier classes their bytes, equality, order and copies. Comparisons first test
 * the other object's concrete class, so identifiers of mixed formats can be compared and sorted
 * together.
 */
#include "OV/HOSTING/PluginUID.h"

#include <algorithm>

namespace OV::HOSTING {

std::vector<std::uint8_t> VST2UID::bytes() const {
    // Shifting makes the byte order independent of the machine: 0x01020304 gives 04 03 02 01.
    return {std::uint8_t(id), std::uint8_t(id >> 8), std::uint8_t(id >> 16), std::uint8_t(id >> 24)};
}

bool VST2UID::equals(const PluginUID& other) const {
    const auto* same = dynamic_cast<const VST2UID*>(&other);
    return same && same->id == id;
}

bool VST2UID::less(const PluginUID& other) const {
    const auto* same = dynamic_cast<const VST2UID*>(&other);
    // Kind 1 against kind 2 gives true here and false in the VST3 counterpart, which keeps the
    // mixed order strict.
    if (!same)
        return kind() < other.kind();
    return id < same->id;
}

std::unique_ptr<PluginUID> VST2UID::clone() const {
    return std::make_unique<VST2UID>(*this);
}

VST3UID::VST3UID(const std::uint8_t (&classId)[16]) {
    std::copy(std::begin(classId), std::end(classId), cid.begin());
}

std::vector<std::uint8_t> VST3UID::bytes() const {
    return {cid.begin(), cid.end()};
}

bool VST3UID::equals(const PluginUID& other) const {
    const auto* same = dynamic_cast<const VST3UID*>(&other);
    return same && same->cid == cid;
}

bool VST3UID::less(const PluginUID& other) const {
    const auto* same = dynamic_cast<const VST3UID*>(&other);
    if (!same)
        return kind() < other.kind();
    // The signed view puts 0x80 (-128) before 0x00 and 0x7F last. A plain comparison of the arrays
    // would sort such ids differently.
    return std::lexicographical_compare(cid.begin(), cid.end(), same->cid.begin(), same->cid.end(),
                                        [](std::uint8_t a, std::uint8_t b) { return std::int8_t(a) < std::int8_t(b); });
}

std::unique_ptr<PluginUID> VST3UID::clone() const {
    return std::make_unique<VST3UID>(*this);
}

} // namespace OV::HOSTING
