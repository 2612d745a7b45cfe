#pragma once

// The LED state of a device proxy: one byte per LED, sent to the hardware service as one 'lu' message.
//
// What a byte means depends on the kind of its LED (the model's LED table tells): a mono LED holds a level 0-127,
// or with bit 7 set a percentage; an RGB LED takes three consecutive level bytes; an indexed LED holds a colour
// index in bits 7-2 and a brightness step 0-3 in bits 1-0. The bytes are written from several threads without a
// lock; each byte is a relaxed atomic, and the dirty flag, exchanged by every setter after its store and by the
// flush before it copies the bytes, makes sure every change goes out no later than the flush after it.

#include "OV/QHL2/Palette.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace OV::QHL2 {

class Controller;

namespace LEDTables {
struct Table;
}

namespace Interfaces {

enum LEDKind : uint8_t {
    kMonoLED = 0,
    kRGBLED = 1,
    kIndexedLED = 2,
};

enum LEDGroupKind : uint8_t {
    kSingleLED = 0,
    kSmallGroup = 1, // the LEDs of one button or encoder
    kLEDChain = 2,   // level meter, touch strip, knob or fader scale
    kLEDMatrix = 3,  // LEDs of one control in rows
    kDigitLEDs = 4,  // one seven-segment digit
};

// The element classes of LEDs::getLEDIndex. No model has LEDs for classes 2 and 5.
enum ElementClass : uint8_t {
    kButtonElement = 0,
    kKnobElement = 1, // potentiometers and faders
    kEncoderElement = 3,
    kPadElement = 4,
    kTouchStripElement = 6,
    kKeyElement = 7,
};

// Where one LED lies: filled by LEDs::getLEDRange and LEDs::getLEDIndex.
struct LEDInfo {
    uint32_t index = 0;
    uint8_t kind = kMonoLED;
    uint8_t component = 0; // RGB: which byte of the triple this index is
    uint8_t groupKind = kSingleLED;
    uint8_t groupSize = 0; // LEDs per row (segments per digit)
    uint8_t position = 0;  // position inside the row (segment bit of a digit)
    uint8_t rows = 0;      // 0 or 1 for one row
    uint8_t row = 0;

    friend constexpr bool operator==(const LEDInfo&, const LEDInfo&) = default;
};

// The name of a colour number 0-18 ("Red" ... "White"), "<Undefined>" for any other.
std::string_view colorName(uint32_t colourNumber);

// A level byte as 0.0-1.0: bit 7 set a percentage (229 and above 100 %), else a level where 127 is full.
float decodeLevelByte(uint8_t byte);
// A hue byte as 0.0-1.0, in the same two forms.
float decodeHueByte(uint8_t byte);
// Shapes a level 0.0-1.0 before a chain of LEDs shows it: curves 0-2 bend up, 4-6 bend down, 7 is always full,
// 3 and every other curve leave it as it is.
float levelMeterCurve(float value, int32_t curve);

// What an LED part is built with: the model's table (none: every index below the count is a single mono LED),
// and for the LEDsV1 models the palette and the LED maximum.
struct LEDSetup {
    const LEDTables::Table* table = nullptr;
    const Palette* palette = nullptr;
    uint8_t maximum = 127;
};

class LEDs {
public:
    // count bytes of 124 (white, brightness 0), dirty.
    LEDs(uint32_t count, const LEDTables::Table* table);
    virtual ~LEDs();
    LEDs(const LEDs&) = delete;
    LEDs& operator=(const LEDs&) = delete;

    // The setters answer true when a byte changed. These four and setLED write the indexed form whatever the
    // table says and refuse an index at or above the count.
    virtual bool setColor(uint32_t index, uint32_t colour);
    virtual bool setColorAndBrightness(uint32_t index, uint32_t colour, uint32_t brightness);
    // Keeps the colour (white when there is none) and sets the brightness step.
    virtual bool setBrightness(uint32_t index, uint32_t brightness);
    virtual bool clearLED(uint32_t index);
    virtual bool clearAll();
    // Sends every byte as 'lu' when one changed or when forced.
    virtual bool flush(bool force) = 0;
    // Fills the record of the LED at info.index; false when the index has no LED.
    virtual bool getLEDRange(LEDInfo& info) const;
    // Fills the record of an element's first LED; false when it has none.
    virtual bool getLEDIndex(uint32_t elementClass, uint32_t element, LEDInfo& info) const;
    // Steps to the next LED of the row; false at the row's end.
    virtual bool nextInRange(LEDInfo& info) const;
    // Steps to the next row, keeping the position; false at the last row.
    virtual bool nextRow(LEDInfo& info) const;
    // Stores one byte; false when it already held the value.
    virtual bool setLED(uint32_t index, uint8_t value);
    // Fills the record of the number-th LED group of groupKind (counted from index 0, at position 0 of row 0);
    // false when there are fewer. The groups counted are those before the first index without an LED.
    virtual bool findGroupStart(uint8_t groupKind, uint32_t number, LEDInfo& info) const;

    uint32_t ledCount() const { return m_count; }
    uint8_t ledByte(uint32_t index) const;
    bool isDirty() const { return m_dirty.load(std::memory_order_acquire) != 0; }

protected:
    const LEDTables::Table* table() const { return m_table; }
    // The 'lu' update through the proxy (connection checks, dirty flag, message).
    bool sendUpdate(Controller& proxy, bool force);
    // The start of a device flush: false when nothing changed and force is not set; otherwise clears the dirty
    // flag (a change made from here on marks it again) and answers true.
    bool beginFlush(bool force) {
        if (!force && !isDirty())
            return false;
        m_dirty.exchange(0, std::memory_order_acq_rel);
        return true;
    }
    // Makes the next flush send again (after a failed write).
    void markDirty() { m_dirty.exchange(1, std::memory_order_acq_rel); }
    // The kind and RGB component of the LED at index, as getLEDRange fills them; false when it has no LED.
    // With a table, indices below the count are answered from what the constructor worked out from it; others
    // through getLEDRange.
    bool kindOf(uint32_t index, uint8_t& kind, uint8_t& component) const;

private:
    // Walks the LEDs from index 0 through getLEDRange, as findGroupStart answers.
    bool scanGroupStart(uint8_t groupKind, uint32_t number, LEDInfo& info) const;

    uint32_t m_count;
    std::unique_ptr<std::atomic<uint8_t>[]> m_bytes;
    std::atomic<uint8_t> m_dirty{1};
    const LEDTables::Table* m_table;
    // Worked out once from the table (empty without one): per LED below the count its kind and component, the
    // first LED of every group of grouped LEDs in index order, and per element class the record of each element
    // up to the last one a run names (below 256; index kNoElementLED where there is none).
    std::unique_ptr<uint8_t[]> m_kinds;
    std::vector<LEDInfo> m_groupStarts;
    std::vector<std::vector<LEDInfo>> m_elements;
};

// The LED part of models whose LEDs are described one by one: each setter acts by the LED's kind.
class LEDsV1 : public LEDs {
public:
    // The LEDs part, then every byte 0; still dirty.
    LEDsV1(uint32_t count, const LEDTables::Table* table, const Palette* palette, uint8_t maximum);

    // Indexed LEDs only.
    bool setColor(uint32_t index, uint32_t colour) override;
    // Mono: a percentage by brightness; indexed: colour and step; RGB: the palette's lit or dim colour.
    bool setColorAndBrightness(uint32_t index, uint32_t colour, uint32_t brightness) override;
    bool setBrightness(uint32_t index, uint32_t brightness) override;
    bool clearLED(uint32_t index) override;

    // Stores value, or the LED maximum when value is above it without being a percentage.
    virtual bool setLimited(uint32_t index, uint8_t value);
    // The triple that index belongs to, each byte limited.
    virtual bool setRGB(uint32_t index, uint8_t red, uint8_t green, uint8_t blue);
    virtual const Palette& getPalette() const;

    // An RGB LED from hue, saturation and brightness bytes.
    bool setHSB(uint32_t index, uint8_t hue, uint8_t saturation, uint8_t brightness);

    uint8_t ledMaximum() const { return m_maximum; }

    // How toDeviceBrightness and setLevelsFromBrightness round an exact half: away from zero unless the owner
    // chooses the even neighbour. Set before the LEDs are used.
    enum class Rounding : uint8_t { HalvesAwayFromZero, HalvesToEven };
    void setRounding(Rounding rounding) { m_rounding = rounding; }
    Rounding rounding() const { return m_rounding; }

    // The brightness model that turns a stored value into the byte a device shows: the on level p (percent, 100 at
    // construction) scales the whole brightness, the dim level q (percent, 0) sets what a level of 0 % still shows.
    struct Levels {
        float base = 0.0f;  // device brightness of a level of 0 %
        float slope = 0.0f; // added per percent
    };
    // base = m a b, slope = (1 - b) a m / 100 with a = 0.1 + 0.009 p, b = 0.004 q.
    Levels computeLevels() const;
    // The same with p limited to 50-100 %, q to 25-50 % and then scaled by factor.
    Levels computeLevelsScaled(float factor) const;
    // A percentage value (bit 7 set; 229 and above count as 100) as level x slope + base, rounded; any other value
    // limited to the maximum. The result is limited to 0-255.
    uint8_t toDeviceBrightness(uint8_t value, float base, float slope) const;
    // The inverse of computeLevels: p (0-100) and q (0-250) from the on and dim brightness a device reports. An on
    // byte of 0 (or a maximum of 0) keeps the current levels.
    void setLevelsFromBrightness(uint8_t on, uint8_t dim);
    // The inverse of computeLevelsScaled. An on byte or a factor of 0 keeps the current levels.
    void setLevels(uint8_t on, uint8_t dim, float factor);
    // The value maximum x level (limited to 0.0-1.0, NaN as 0.0), truncated, stored through setLimited.
    bool setLevelScaled(uint32_t index, float level);

    uint32_t onLevel() const { return m_onLevel.load(std::memory_order_relaxed); }
    uint32_t dimLevel() const { return m_dimLevel.load(std::memory_order_relaxed); }
    void setOnLevel(uint32_t percent) { m_onLevel.store(percent, std::memory_order_relaxed); }
    void setDimLevel(uint32_t percent) { m_dimLevel.store(percent, std::memory_order_relaxed); }

private:
    const Palette* m_palette;
    uint8_t m_maximum;
    Rounding m_rounding = Rounding::HalvesAwayFromZero;
    std::atomic<uint32_t> m_onLevel{100};
    std::atomic<uint32_t> m_dimLevel{0};
};

template <uint32_t N> class NumLEDs : public LEDs {
public:
    static constexpr uint32_t kCount = N;
    explicit NumLEDs(const LEDSetup& setup = {}) : LEDs(N, setup.table) {}
};

template <uint32_t N> class NumLEDsV1 : public LEDsV1 {
public:
    static constexpr uint32_t kCount = N;
    explicit NumLEDsV1(const LEDSetup& setup = {}) : LEDsV1(N, setup.table, setup.palette, setup.maximum) {}
};

// The LED part of a client proxy: its flush sends the bytes through the proxy it belongs to.
template <class LEDPart> class LEDsImplClient : public LEDPart {
public:
    LEDsImplClient(Controller& proxy, const LEDSetup& setup) : LEDPart(setup), m_proxy(proxy) {}
    bool flush(bool force) override { return this->sendUpdate(m_proxy, force); }

private:
    Controller& m_proxy;
};

} // namespace Interfaces
} // namespace OV::QHL2
