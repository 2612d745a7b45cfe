#pragma once

// The LED output of a HID model: every LED converted to its device brightness by the layout, cut into the
// layout's reports. A model with change detection keeps a shadow of the bytes the device last took (0xFF at
// first, a byte the conversion never gives to an LED that was not written) and writes a report only when one of
// its bytes differs, even when forced; the shadow takes a report's bytes once its write succeeded. A model
// without change detection writes every report at every update.

#include "outputs/HIDLEDLayouts.h"
#include "outputs/LEDWriter.h"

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
    std::vector<uint8_t> m_converted;
    std::vector<uint8_t> m_shadow;
    std::vector<uint8_t> m_report;
};

} // namespace OV::QHL2::SERVER::Outputs
