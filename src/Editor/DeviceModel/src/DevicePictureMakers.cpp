/*
 * Keeps one picture maker per display name, a later add replacing the earlier, and finds it as a
 * pointer, null when absent.
 */
#include "OV/Editor/DevicePictureMakers.h"

#include <utility>

namespace OV {

void DevicePictureMakers::add(std::string displayName, FamilyPictureMaker maker) {
    m_makers.insert_or_assign(std::move(displayName), std::move(maker));
}

const FamilyPictureMaker* DevicePictureMakers::find(std::string_view displayName) const {
    const auto found = m_makers.find(displayName);
    return found != m_makers.end() ? &found->second : nullptr;
}

} // namespace OV
