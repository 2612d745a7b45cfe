#pragma once

// The LED output of a HID model: every LED converted to its device brightness by the layout, cut into the
// layout's reports. A model with change detection keeps a shadow of the bytes the device last took (0xFF at
// first, a byte the conversion never gives to an LED that was not written) and writes a report only when one of
// its bytes differs, even when forced; the shadow takes a report's bytes once its write succeeded. A model
// without change detection writes every report at every update.

#include "OV/QHL2/SERVER/outputs/HIDLEDLayouts.h"
#include "OV/QHL2/SERVER/outputs/LEDWriter.h"

#include <array>
#include <vector>

namespace OV::QHL2::SERVER::Outputs {

// What the conversion does with one LED.
enum class LEDRole : uint8_t {
    Plain,
    SecondFactor,
    FullOrOff,
    AlwaysOn,
};

// The role of each LED of a layout, from its runs.
std::vector<LEDRole> ledRoles(const HIDLEDLayout& layout);

// Converts every LED of the store into its device byte (out holds the layout's LED count).
void convertLEDs(const Interfaces::LEDsV1& store, const HIDLEDLayout& layout, std::span<const LEDRole> roles,
                 std::span<uint8_t> out);

// The device byte of every stored byte value for one set of levels, rebuilt only when the store's on and off levels
// changed, so that a conversion pass is one lookup per LED.
class BrightnessTables {
public:
    explicit BrightnessTables(const HIDLEDLayout& layout) : m_layout(layout) {}
    // The tables for the store's current levels: [0] the layout's levels, [1] its second factor's.
    const std::array<std::array<uint8_t, 256>, 2>& forLevels(const Interfaces::LEDsV1& store);

private:
    const HIDLEDLayout& m_layout;
    std::array<std::array<uint8_t, 256>, 2> m_tables{};
    uint32_t m_on = ~0u, m_off = ~0u;
    uint8_t m_maximum = 0;
};

class HIDLEDOutput : public LEDWriter {
public:
    explicit HIDLEDOutput(const HIDLEDLayout& layout);

    bool write(const Interfaces::LEDsV1& store, OutputPort& port, bool force) override;
    void forgetShadow() override;

    std::span<const uint8_t> shadow() const { return m_shadow; }
    const HIDLEDLayout& layout() const { return m_layout; }

private:
    const HIDLEDLayout& m_layout;
    std::vector<LEDRole> m_roles;
    BrightnessTables m_tables;
    std::vector<uint8_t> m_converted;
    std::vector<uint8_t> m_shadow;
    std::vector<uint8_t> m_report;
};

} // namespace OV::QHL2::SERVER::Outputs
