#include "OV/UIA/AcceleratorManagerImplMap.h"

namespace OV::UIA {

namespace {
// Bits 17 to 23 of a key code: between the key part and the modifier bits.
constexpr uint32_t kKeyCodeVariantBits = 0x00FE0000;
} // namespace

void AcceleratorManagerImplMap::add(uint32_t keyCode, int32_t commandId) {
    m_commands[keyCode] = commandId;
}

void AcceleratorManagerImplMap::clear() {
    m_commands.clear();
}

int32_t AcceleratorManagerImplMap::lookup(uint32_t keyCode) const {
    if (const auto exact = m_commands.find(keyCode); exact != m_commands.end())
        return exact->second;
    if (const auto plain = m_commands.find(keyCode & ~kKeyCodeVariantBits); plain != m_commands.end())
        return plain->second;
    return 0;
}

} // namespace OV::UIA
