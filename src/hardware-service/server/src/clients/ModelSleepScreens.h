#pragma once

// The sleep screens of the models with a sleep client, as one table: which LEDs go dark, what the backlight does
// while asleep and after waking, and which picture each display shows (a one-bit picture stored as text rows or a
// compiled-in PNG). Models not in the table use the base sleep client (the controller's output refresh).

#include "clients/SleepModeClient.h"

#include "OV/QHL2/BuiltOnFirstUse.h"
#include "OV/UIA/Picture.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace OV::QHL2::Interfaces {
class LCDDisplay;
class LEDs;
} // namespace OV::QHL2::Interfaces

namespace OV::QHL2::SERVER {

// What a sleep screen needs of its controller.
class SleepScreenOutputs {
public:
    virtual ~SleepScreenOutputs() = default;
    // The LEDs to clear (the device's own LED interface where the model drives its LEDs through it).
    virtual Interfaces::LEDs* sleepLeds() = 0;
    // The displays (screen numbers 0 and 1 of one interface); none: no picture is sent.
    virtual Interfaces::LCDDisplay* sleepDisplays() = 0;
    // The backlight level the model's LED output writes with the LEDs (the older screens), and stores without
    // sending.
    virtual uint32_t storedBacklight() const = 0;
    virtual void setStoredBacklight(uint32_t level) = 0;
    // Sets the backlight of every display to a level, or back to the displays' stored levels.
    virtual void setDisplayBacklight(uint32_t level) = 0;
    virtual void restoreDisplayBacklight() = 0;
    virtual void resetPadDetector() = 0;
};

struct SleepPictureSource {
    enum Kind : uint8_t { None, Rows, Png };
    Kind kind = None;
    int32_t width = 0;      // Rows: the picture's width (64 rows)
    int32_t png = 0;        // Png: the resource number
    bool rightHalf = false; // Rows: the moon picture mirrored, for the right display
};

enum class SleepBacklight : uint8_t {
    Unchanged,
    StoredForTheSend, // the stored level is set for the forced LED send and put back without a send
    LedIndex,         // an LED index carries the display backlight (set with the LEDs)
    Displays,         // every display is set to the level
};

enum class WakeAction : uint8_t {
    Nothing,
    ResetPadsAndRestoreLed,       // pad detector reset; when connected the LED index back to the stored backlight
    ResetPadsAndRestoreBacklight, // pad detector reset; when connected the displays' stored backlight
    RestoreBacklight,             // when connected the displays' stored backlight
};

struct SleepScreenLayout {
    const char* model;
    // LEDs cleared: all of them, or first..last.
    bool allLeds = false;
    uint32_t firstLed = 0;
    uint32_t lastLed = 0;
    bool forcedSend = false;
    SleepBacklight backlightKind = SleepBacklight::Unchanged;
    uint32_t backlight = 0;
    uint32_t backlightLed = 0; // LedIndex
    std::array<SleepPictureSource, 2> pictures{};
    WakeAction wake = WakeAction::Nothing;
};

// The row of a model, or none.
const SleepScreenLayout* findSleepScreen(std::string_view model);
std::span<const SleepScreenLayout> sleepScreens();

// A one-bit picture stored as text rows ('B' black, anything else white).
void drawSleepRows(UIA::Picture& picture, std::span<const std::string_view> rows);
// The rows of the one-bit sleep picture of a width: a frame and a crescent moon, 64 rows; the right display has it
// mirrored.
std::span<const std::string_view> moonSleepRows(int32_t width, bool rightHalf);

class ModelSleepClient : public SleepModeClient {
public:
    // The pictures are made (PNGs loaded) once, at their first use: most models never sleep with a unit present.
    ModelSleepClient(InServiceController* controller, SleepScreenOutputs& outputs, const SleepScreenLayout& layout);
    ~ModelSleepClient() override;

    void activate() override;
    void deactivate() override;

    const UIA::Picture& picture(size_t display) const { return *(*m_pictures)[display]; }
    const SleepScreenLayout& layout() const { return m_layout; }

private:
    using Pictures = std::array<std::unique_ptr<UIA::Picture>, 2>;
    static std::unique_ptr<Pictures> makePictures(const SleepScreenLayout& layout);

    SleepScreenOutputs& m_outputs;
    const SleepScreenLayout& m_layout;
    BuiltOnFirstUse<Pictures> m_pictures;
};

} // namespace OV::QHL2::SERVER
