#pragma once

// The 480 x 272 colour screens of the DJ controllers D2 (one screen), S5 and S8 (two screens each). In MIDI mode a
// screen shows the current mapping page (labels of the buttons, pads, faders and knobs with their states, colours
// and values, and the page name) or a settings page (pad colour editor or touch sensitivity, with Reset and Undo).
//
// Each model has a drawer class, a template over the model's map update thread. The thread contains the drawer,
// fills the screen model it reads (a public member `screenModel` of type DirixScreenModel), answers which touch
// columns have a touched control (`controlGroupState().hasActiveMember(column)`), sets the drawer's flags, calls
// the page operations and sends the changed rectangles. The drawing itself is the same for the three models and
// lives in DirixScreen; the templates give it the model's layout, the class's fonts and mutex, and the thread.
//
// Rectangles are Rect values (left, top, right, bottom; right and bottom exclusive). On the two-screen models
// screen 0 shows entries 0-7 and screen 1 entries 8-15 (buttons and pads), faders and knobs 0-3 and 4-7 (S8),
// knobs 0-1 and 2-3 (S5); an operation finds the screen from the picture it is given.

#include "OV/QHL2/BuiltOnFirstUse.h"
#include "OV/QHL2/DirixModel.h"
#include "OV/QHL2/DisplayDrawers.h"
#include "OV/QHL2/DisplayList.h"
#include "OV/UIA/FontFaceCache.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>

namespace OV::QHL2 {

namespace Interfaces {
class LCDDisplay;
}

namespace Spindra {

// What the screens show, filled by the update thread.
struct DirixScreenModel {
    static constexpr uint32_t kMappingPage = 4;
    static constexpr uint32_t kSettingsPage = 8;
    static constexpr uint32_t kFlagShown = 0x1;   // buttons and pads: the lit state is shown
    static constexpr uint32_t kFlagBipolar = 0x2; // knobs of the D2 and S8

    struct Entry {
        ScreenText label{};
        uint32_t flags = 0;
        uint32_t lit = 0;
    };
    struct Fader {
        ScreenText label{};
        float value = 0.0f; // 0..1
    };
    struct Knob {
        ScreenText label{};
        uint32_t flags = 0;
        float value = 0.0f; // 0..1
    };

    uint32_t screenType = kMappingPage;
    ScreenText pageName{};
    std::array<Entry, 16> buttons{};
    std::array<Entry, 16> pads{};
    std::array<uint32_t, 32> padColours{}; // on colour of pad p at p, off colour at p + 16; ARGB
    std::array<Fader, 8> faders{};
    std::array<Knob, 8> knobs{};
    // Red, green and blue of screen 0 and screen 1 (the D2 has only the first), and the one brightness.
    std::array<std::array<float, 3>, 2> colours{};
    float brightness = 0.0f;
    std::array<float, 4> touchSensitivities{};
};

// The drawing of the DJ screens, shared by the three drawer classes.
class DirixScreen {
public:
    static constexpr int32_t kWidth = 480;
    static constexpr int32_t kHeight = 272;
    static constexpr size_t kFontCount = 5;

    static constexpr uint32_t kBlack = 0xFF000000u;
    static constexpr uint32_t kDarkFill = 0xFF101010u;
    static constexpr uint32_t kBarBackground = 0xFF202020u;
    static constexpr uint32_t kBarFill = 0xFF484848u;
    static constexpr uint32_t kSeparator = 0xFF2A2A2Au;
    static constexpr uint32_t kHeading = 0xFF505050u;
    static constexpr uint32_t kPageNameBar = 0xFF404040u;
    static constexpr uint32_t kInactiveArrow = 0xFF989898u;
    static constexpr uint32_t kFaderCapOutline = 0xFF6B6B6Bu;
    static constexpr uint32_t kInactiveTouch = 0xFF585858u;
    static constexpr uint32_t kWhite = 0xFFFFFFFFu;
    static constexpr uint32_t kScaleDot = 0xFF2B2B2Bu;

    // The four cell columns of a row: [3, 118), [121, 238), [241, 358), [361, 476).
    static constexpr std::array<int32_t, 4> kCellLeft = {3, 121, 241, 361};
    static constexpr std::array<int32_t, 4> kCellRight = {118, 238, 358, 476};

    virtual ~DirixScreen();
    DirixScreen(const DirixScreen&) = delete;
    DirixScreen& operator=(const DirixScreen&) = delete;

    DirixModel model() const { return m_model; }
    size_t screenCount() const { return m_model == DirixModel::D2 ? 1 : 2; }
    // The fonts and pictures below are built at their first use (the mutexes build them too, so that a drawing,
    // which takes them first, never builds while it holds the class mutex).
    // Slot 0 size 12, 1 size 20, 2 and 3 size 10, 4 size 15.
    const UIA::Font& font(size_t slot) const { return m_assets->fonts[slot]; }
    const UIA::Picture& boxSkin() const { return m_assets->boxSkin; }
    const UIA::Picture& calibration() const { return m_assets->calibration; }
    const UIA::Picture& sideOverlay() const { return m_assets->sideOverlay; }
    // 16 x 43 (D2 and S8; empty on the S5).
    const UIA::Picture& faderScale() const { return m_assets->faderScale; }
    UIA::Picture& screen(size_t index) { return m_assets->screens[index]; }
    const UIA::Picture& screen(size_t index) const { return m_assets->screens[index]; }
    UIA::Picture& lastSent(size_t index) { return m_assets->lastSent[index]; }
    const UIA::Picture& lastSent(size_t index) const { return m_assets->lastSent[index]; }
    GP::FairMutex& frameMutex() const { return m_assets.afterBuilding(m_frameMutex); }
    std::mutex& fontMutex() const { return m_assets.afterBuilding(m_classMutex); }

    // --- flags the update thread sets ---
    bool settingsShowsTouch = false; // false shows the colour editor
    bool undoAvailable = false;
    bool previousPageExists = false;
    bool nextPageExists = false;
    // S5: per screen the selected colour column and the selected touch column.
    std::array<uint32_t, 2> selectedColorColumn{};
    std::array<uint32_t, 2> selectedTouchColumn{};

    // --- page operations; each draws into one of the screen pictures ---
    void drawAssignmentRow(UIA::Picture& picture, const Rect& row, int32_t rowIndex);
    void drawPadRow(UIA::Picture& picture, const Rect& row, int32_t rowIndex);
    void drawFaderField(UIA::Picture& picture, const Rect& field, std::string_view label, float value, int32_t index);
    // S8: the four fader fields of the screen's faders.
    void drawFaderRow(UIA::Picture& picture, const Rect& row);
    void drawKnobBar(UIA::Picture& picture, const Rect& bar);
    void drawPageNameBar(UIA::Picture& picture, const Rect& rect, std::string_view text, uint32_t colour);
    void drawColorEditor(UIA::Picture& picture);
    void drawResetUndo(UIA::Picture& picture);
    void drawTouchArea(UIA::Picture& picture);
    // The bottom of either page: the page name and knob bar, the colour editor, or the touch settings.
    void drawScreen(UIA::Picture& picture, uint32_t fill);

    // --- shared drawing operations ---
    // The filled rectangle; each corner pixel the corner colour, its two neighbours along the edges blended with it.
    static void drawValueCell(UIA::Picture& picture, const Rect& rect, uint32_t fill, uint32_t cornerColour);
    // The filled rectangle with its corner pixels blended with the corner colour.
    static void drawTouchMarker(UIA::Picture& picture, const Rect& rect, uint32_t fill, uint32_t cornerColour);
    static void drawFittedText(UIA::Picture& picture, const UIA::Font& font, const Rect& rect, std::string_view text,
                               uint32_t colour, int32_t textFlags);
    // trunc(value x 100) as "75%" in the heading's column, then the value bar below it.
    void drawPercentValue(UIA::Picture& picture, const Rect& heading, float value, bool firstColumn);
    void drawKnobValue(UIA::Picture& picture, const Rect& element, std::string_view label, bool bipolar, float value,
                       int32_t index);
    void drawTouchLabel(UIA::Picture& picture, const Rect& rect, float sensitivity, bool active);
    // S5: the heading underlined when selected.
    void drawColumnHeading(UIA::Picture& picture, const Rect& rect, std::string_view text, bool selected);

    // The whole page of the model's screen type on the screen, in the update thread's calling order.
    void drawPage(size_t screenIndex);
    // The send step: whole screens with fullRefresh, else the changed rectangles.
    void sendChanges(Interfaces::LCDDisplay* display, bool fullRefresh);

protected:
    using TouchQuery = std::function<bool(uint32_t column)>;

    // Fonts and pictures are loaded from the class's render cache under the class mutex.
    DirixScreen(DirixModel model, UIA::FontFaceCache& renderCache, std::mutex& classMutex,
                const DirixScreenModel& screenModel, TouchQuery touchActive);

private:
    struct Assets {
        std::array<UIA::Font, kFontCount> fonts{DisplayFont::empty(), DisplayFont::empty(), DisplayFont::empty(),
                                                DisplayFont::empty(), DisplayFont::empty()};
        UIA::Picture boxSkin;
        UIA::Picture calibration;
        UIA::Picture sideOverlay;
        UIA::Picture faderScale;
        std::array<UIA::Picture, 2> screens;
        std::array<UIA::Picture, 2> lastSent;
    };

    // Fonts from the render cache under the class mutex, the compiled-in pictures, black screens.
    std::unique_ptr<Assets> buildAssets(UIA::FontFaceCache& renderCache) const;
    size_t screenOf(const UIA::Picture& picture) const;
    static void buildFaderScale(UIA::Picture& scale);
    void drawSeparators(UIA::Picture& picture, int32_t columns);

    DirixModel m_model;
    std::mutex& m_classMutex;
    const DirixScreenModel& m_screenModel;
    TouchQuery m_touchActive;
    BuiltOnFirstUse<Assets> m_assets;
    mutable GP::FairMutex m_frameMutex;
};

// The drawer of one model over its update thread; each instantiation has its own render cache and class mutex.
template <DirixModel Model, class MapUpdateThread> class DirixDrawer : public DirixScreen, public Display::DataDefs {
public:
    explicit DirixDrawer(MapUpdateThread* thread)
        : DirixScreen(Model, renderCache(), classMutex(), thread->screenModel(),
                      [thread](uint32_t column) { return thread->controlGroupState().hasActiveMember(column); }),
          m_thread(thread) {}
    ~DirixDrawer() override = default;

    static UIA::FontFaceCache& renderCache() {
        static const std::unique_ptr<UIA::FontFaceCache> cache = UIA::createFreeTypeHolder();
        return *cache;
    }
    static std::mutex& classMutex() {
        static std::mutex mutex;
        return mutex;
    }

    MapUpdateThread* thread() const { return m_thread; }

private:
    MapUpdateThread* m_thread;
};

namespace DirixD2 {
template <class MapUpdateThread> class DisplayDrawer : public DirixDrawer<DirixModel::D2, MapUpdateThread> {
public:
    using DirixDrawer<DirixModel::D2, MapUpdateThread>::DirixDrawer;
};
} // namespace DirixD2

namespace DirixS5 {
template <class MapUpdateThread> class DisplayDrawer : public DirixDrawer<DirixModel::S5, MapUpdateThread> {
public:
    using DirixDrawer<DirixModel::S5, MapUpdateThread>::DirixDrawer;
};
} // namespace DirixS5

namespace DirixS8 {
template <class MapUpdateThread> class DisplayDrawer : public DirixDrawer<DirixModel::S8, MapUpdateThread> {
public:
    using DirixDrawer<DirixModel::S8, MapUpdateThread>::DirixDrawer;
};
} // namespace DirixS8

} // namespace Spindra

} // namespace OV::QHL2
