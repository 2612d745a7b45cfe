#pragma once

// The screen drawers of the groove boxes: the fonts, the pictures an update thread draws its pages into, the
// pictures that hold what was last sent to the device, and the compiled-in pictures of the colour screens; and the
// screenshot writer all drawers share.
//
// Each drawer class has one process-wide render cache (font engine) and one process-wide mutex. A drawer loads its
// fonts from its class's cache with the mutex held and releases them the same way. Glyphs are rendered into the
// shared cache on first use, so drawing with the fonts also holds the class mutex (see fontMutex); two drawers of
// one class on two update threads then never render into the cache at the same time.
//
// The frame mutex of a drawer is held by its update thread while it draws and sends one frame, and by a screenshot
// while it copies the pictures, so that a screenshot never shows half a redraw. It is fair: screenshots taken in a
// loop hold the update thread off for one copy at a time, never for as long as the loop runs.

#include "OV/GP/FairMutex.h"
#include "OV/QHL2/BuiltOnFirstUse.h"
#include "OV/QHL2/ScreenDrawing.h"
#include "OV/UIA/Picture.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>

namespace OV::QHL2 {

namespace Display {

// What every drawer and update thread shares: writing screenshots.
class DataDefs {
public:
    // Writes the picture into the screenshot folder: the save location of the settings when one is set and exists,
    // else the user's desktop, else home/"Desktop". Without any of these, logs "Couldn't get user desktop
    // directory!!" and writes nothing. Answers writeImageFile's result.
    static bool saveScreenshot(const UIA::Picture& picture, bool old);
    // Writes the picture as an uncompressed true-colour TGA under the first free name of the folder:
    // screenshot.tga, screenshot-1.tga, ... ("screenshotold" when old is set). A name that exists, as a file, a
    // folder or a link, is skipped; a link is never written through. False when the folder does not exist, and,
    // with "Couldn't create image file!!" logged, when the file cannot be created.
    static bool writeImageFile(const std::filesystem::path& folder, const UIA::Picture& picture, bool old);
};

} // namespace Display

namespace Brakka {

// The drawing set of a 1-bit screen: six fonts, the screen picture and the last-sent picture (white at start).
class Graphics {
public:
    static constexpr int32_t kQuillWidth = 128;
    static constexpr int32_t kScreenHeight = 64;

    // One 128 x 64 screen with this class's render cache and mutex.
    Graphics();
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    static UIA::FontFaceCache& renderCache();
    static std::mutex& classMutex();

    // The fonts and pictures are built at their first use; the mutexes build them too, so that a drawing, which
    // takes them first, never builds while it holds the class mutex.
    const UIA::Font& font(size_t slot) const { return m_assets->fonts[slot]; }
    UIA::Picture& screen() { return m_assets->screens[0]; }
    const UIA::Picture& screen() const { return m_assets->screens[0]; }
    UIA::Picture& lastSent() { return m_assets->lastSent[0]; }
    const UIA::Picture& lastSent() const { return m_assets->lastSent[0]; }

    GP::FairMutex& frameMutex() const { return m_assets.afterBuilding(m_frameMutex); }
    // The class mutex the fonts were loaded under; held while drawing with them.
    std::mutex& fontMutex() const { return m_assets.afterBuilding(m_fontMutex); }

    // A copy of the screen picture (or, with old, the last-sent picture) taken under the frame mutex.
    void copyScreen(UIA::Picture& target, bool old) const;

protected:
    // screenCount (1 or 2) screens of width x 64 whose fonts come from the given cache, loaded under the given mutex.
    Graphics(int32_t width, size_t screenCount, UIA::FontFaceCache& renderCache, std::mutex& fontMutex);

    UIA::Picture& screenAt(size_t index) { return m_assets->screens[index]; }
    const UIA::Picture& screenAt(size_t index) const { return m_assets->screens[index]; }
    UIA::Picture& lastSentAt(size_t index) { return m_assets->lastSent[index]; }
    const UIA::Picture& lastSentAt(size_t index) const { return m_assets->lastSent[index]; }

private:
    struct Assets {
        DisplayFontSet fonts = emptyDisplayFonts();
        std::array<UIA::Picture, 2> screens;
        std::array<UIA::Picture, 2> lastSent;
    };
    // White screens and last-sent pictures, then the fonts from the cache under the font mutex.
    std::unique_ptr<Assets> buildAssets(int32_t width, size_t screenCount, UIA::FontFaceCache& cache) const;

    std::mutex& m_fontMutex;
    BuiltOnFirstUse<Assets> m_assets;
    mutable GP::FairMutex m_frameMutex;
};

// The drawer of the groove boxes with two 1-bit screens of width x 64: 255 + the model byte (255 for the MK1,
// 256 for the MK2). Screen 0 is the left screen.
class DisplayDrawer : public Graphics, public Display::DataDefs {
public:
    explicit DisplayDrawer(uint32_t width);
    virtual ~DisplayDrawer();

    static UIA::FontFaceCache& renderCache();
    static std::mutex& classMutex();

    uint32_t width() const { return m_width; }
    UIA::Picture& screen(size_t index) { return screenAt(index); }
    const UIA::Picture& screen(size_t index) const { return screenAt(index); }
    UIA::Picture& lastSent(size_t index) { return lastSentAt(index); }
    const UIA::Picture& lastSent(size_t index) const { return lastSentAt(index); }

    // Both screens side by side (2 width x 64; the last-sent pictures when old is set), written by saveScreenshot.
    bool saveScreenshot(bool old) const;
    // The picture saveScreenshot writes, copied under the frame mutex.
    void copyScreens(UIA::Picture& target, bool old) const;

private:
    uint32_t m_width;
};

} // namespace Brakka

namespace BrakkaQuill {

// The drawer of the Quill groove boxes: one 128 x 64 screen through Brakka::Graphics.
class DisplayDrawer : public Brakka::Graphics, public Display::DataDefs {
public:
    DisplayDrawer() = default;
};

} // namespace BrakkaQuill

namespace BrakkaStudio {

// The drawer of the groove boxes with two 480 x 272 colour screens.
class DisplayDrawer : public Display::DataDefs {
public:
    static constexpr int32_t kWidth = 480;
    static constexpr int32_t kHeight = 272;
    static constexpr uint32_t kBackground = 0xFF131313u;
    static constexpr size_t kFontCount = 4;

    DisplayDrawer();
    virtual ~DisplayDrawer();
    DisplayDrawer(const DisplayDrawer&) = delete;
    DisplayDrawer& operator=(const DisplayDrawer&) = delete;

    static UIA::FontFaceCache& renderCache();
    static std::mutex& classMutex();

    // The fonts and pictures below are built at their first use; the mutexes build them too, so that a drawing,
    // which takes them first, never builds while it holds the class mutex.
    // Slot 0 normal 14, 1 normal 24, 2 normal 20, 3 mono 14.
    const UIA::Font& font(size_t slot) const { return m_assets->fonts[slot]; }
    // Six frames stacked: 0 neutral cell, 1 grey, 2 white, 3 blue, 4 yellow, 5 black; 3-pixel fixed borders.
    const UIA::Picture& boxSkin() const { return m_assets->boxSkin; }
    // Two frames stacked: 0 the left arrow, 1 the right arrow.
    const UIA::Picture& navigation() const { return m_assets->navigation; }
    const UIA::Picture& calibration() const { return m_assets->calibration; }
    UIA::Picture& screen(size_t index) { return m_assets->screens[index]; }
    const UIA::Picture& screen(size_t index) const { return m_assets->screens[index]; }
    UIA::Picture& lastSent(size_t index) { return m_assets->lastSent[index]; }
    const UIA::Picture& lastSent(size_t index) const { return m_assets->lastSent[index]; }

    GP::FairMutex& frameMutex() const { return m_assets.afterBuilding(m_frameMutex); }
    std::mutex& fontMutex() const { return m_assets.afterBuilding(classMutex()); }

private:
    struct Assets {
        std::array<UIA::Font, kFontCount> fonts{DisplayFont::empty(), DisplayFont::empty(), DisplayFont::empty(),
                                                DisplayFont::empty()};
        UIA::Picture boxSkin;
        UIA::Picture navigation;
        UIA::Picture calibration;
        std::array<UIA::Picture, 2> screens;
        std::array<UIA::Picture, 2> lastSent;
    };
    // Background screens, the fonts from the class's render cache under the class mutex, the compiled-in pictures.
    static std::unique_ptr<Assets> buildAssets();

    BuiltOnFirstUse<Assets> m_assets{buildAssets};
    mutable GP::FairMutex m_frameMutex;
};

} // namespace BrakkaStudio

} // namespace OV::QHL2
