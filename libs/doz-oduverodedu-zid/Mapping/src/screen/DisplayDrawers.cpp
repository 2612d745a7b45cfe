/*
 * Builds the off-screen pictures, fonts and skin images that the display drawers work with, and
 * copies finished frames out for screenshots. A drawer's assets sit behind m_assets and pair each
 * current screen with the one last sent. Fonts are loaded and released under a mutex that goes
 * with a shared face cache, while frame copies run under the separate frame mutex. For a
 * screenshot, two screens are joined side by side and passed to Display::DataDefs.
 */
#include "OV/QHL2/DisplayDrawers.h"

#include "OV/QHL2/PictureResources.h"
#include "OV/UIA/PictureCombiner.h"

namespace OV::QHL2 {

namespace {

// Compiled-in pictures of the colour drawer.
constexpr int32_t kBoxSkinResource = 13001;     // "BSTMIDIBox"
constexpr int32_t kNavigationResource = 13002;  // "BSTMIDINav"
constexpr int32_t kCalibrationResource = 13003; // "BSTMIDICalibration"

void makeScreen(UIA::Picture& picture, int32_t width, int32_t height) {
    picture.setSize(width, height);
    picture.fill(kScreenWhite);
}

} // namespace

namespace Brakka {

UIA::FontFaceCache& Graphics::renderCache() {
    // The local static is created on the first call, and the language makes that safe across
    // threads. The returned reference stays the same for later callers.
    static const std::unique_ptr<UIA::FontFaceCache> cache = UIA::createFreeTypeHolder();
    return *cache;
}

std::mutex& Graphics::classMutex() {
    static std::mutex mutex;
    return mutex;
}

Graphics::Graphics() : Graphics(kQuillWidth, 1, renderCache(), classMutex()) {}

// The stored lambda captures this, so the object must stay at its address. Width and screen count
// are copied in, but the cache is held by reference and must still exist when the assets are
// built.
Graphics::Graphics(int32_t width, size_t screenCount, UIA::FontFaceCache& cache, std::mutex& fontMutex)
    : m_fontMutex(fontMutex),
      m_assets([this, width, screenCount, &cache] { return buildAssets(width, screenCount, cache); }) {}

std::unique_ptr<Graphics::Assets> Graphics::buildAssets(int32_t width, size_t screenCount,
                                                        UIA::FontFaceCache& cache) const {
    auto assets = std::make_unique<Assets>();
    for (size_t i = 0; i < screenCount; ++i) {
        makeScreen(assets->screens[i], width, kScreenHeight);
        makeScreen(assets->lastSent[i], width, kScreenHeight);
    }
    // The screens above belong to the new Assets alone and need no lock. This mutex is not
    // recursive, so a thread that already holds it must not set off the build.
    std::lock_guard<std::mutex> guard(m_fontMutex);
    loadDisplayFonts(assets->fonts, cache);
    return assets;
}

Graphics::~Graphics() {
    // Assets that were never built hold no fonts, so there is nothing to release.
    if (!m_assets.isBuilt())
        return;
    std::lock_guard<std::mutex> guard(m_fontMutex);
    releaseDisplayFonts(m_assets->fonts);
}

void Graphics::copyScreen(UIA::Picture& target, bool old) const {
    // Held across sizing and copying, so that a writer taking the same mutex cannot change the
    // frame between the two steps.
    std::lock_guard guard(frameMutex());
    const UIA::Picture& source = old ? lastSent() : screen();
    target.setSize(source.width(), source.height());
    UIA::copyPicture(target, 0, 0, source, 0);
}

// This static is distinct from the one in Graphics, as is the mutex below: drawers of this class
// share them with each other, not with default-constructed Graphics objects.
UIA::FontFaceCache& DisplayDrawer::renderCache() {
    static const std::unique_ptr<UIA::FontFaceCache> cache = UIA::createFreeTypeHolder();
    return *cache;
}

std::mutex& DisplayDrawer::classMutex() {
    static std::mutex mutex;
    return mutex;
}

DisplayDrawer::DisplayDrawer(uint32_t width)
    : Graphics(static_cast<int32_t>(width), 2, renderCache(), classMutex()), m_width(width) {}

DisplayDrawer::~DisplayDrawer() = default;

void DisplayDrawer::copyScreens(UIA::Picture& target, bool old) const {
    const auto width = static_cast<int32_t>(m_width);
    target.setSize(2 * width, kScreenHeight);
    // One lock covers both halves, so the two screens are taken together. Screen 1 starts at x =
    // width, directly right of screen 0.
    std::lock_guard guard(frameMutex());
    UIA::copyPicture(target, 0, 0, old ? lastSent(0) : screen(0), 0);
    UIA::copyPicture(target, width, 0, old ? lastSent(1) : screen(1), 0);
}

// copyScreens drops the frame lock before it returns, so encoding and writing the file do not hold
// up drawing.
bool DisplayDrawer::saveScreenshot(bool old) const {
    UIA::Picture both;
    copyScreens(both, old);
    return Display::DataDefs::saveScreenshot(both, old);
}

} // namespace Brakka

namespace BrakkaStudio {

namespace {

struct StudioFontSlot {
    int32_t resourceNumber;
    int32_t size;
};

// The row index is the slot in Assets::fonts, so reordering rows changes which font a slot gets.
// The first three slots share resource 18 at different sizes.
constexpr std::array<StudioFontSlot, DisplayDrawer::kFontCount> kStudioFonts = {{
    {18, 14}, // "TTFD_QHL2_BRAKKA_STUDIO_NORMAL"
    {18, 24},
    {18, 20},
    {19, 14}, // "TTFD_QHL2_BRAKKA_STUDIO_MONO"
}};

void loadFramedPicture(UIA::Picture& picture, int32_t resource, int32_t frames, int32_t fixedBorder) {
    loadPNGResource(picture, resource);
    picture.setFrameLayout(UIA::kFramesStacked);
    picture.setFrameCount(frames);
    // With 0, no borders are set. The box skin passes 3 and gets that fixed border on all four
    // sides.
    if (fixedBorder > 0) {
        picture.setHorizontalFixed(true);
        picture.setVerticalFixed(true);
        picture.setFixedTop(fixedBorder);
        picture.setFixedBottom(fixedBorder);
        picture.setFixedLeft(fixedBorder);
        picture.setFixedRight(fixedBorder);
    }
}

} // namespace

UIA::FontFaceCache& DisplayDrawer::renderCache() {
    static const std::unique_ptr<UIA::FontFaceCache> cache = UIA::createFreeTypeHolder();
    return *cache;
}

std::mutex& DisplayDrawer::classMutex() {
    static std::mutex mutex;
    return mutex;
}

DisplayDrawer::DisplayDrawer() = default;

std::unique_ptr<DisplayDrawer::Assets> DisplayDrawer::buildAssets() {
    auto assets = std::make_unique<Assets>();
    for (size_t i = 0; i < 2; ++i) {
        assets->screens[i].setSize(kWidth, kHeight);
        assets->screens[i].fill(kBackground);
        assets->lastSent[i].setSize(kWidth, kHeight);
        assets->lastSent[i].fill(kBackground);
    }
    // Must not be called with the class mutex already held, as it would lock itself out here.
    std::lock_guard<std::mutex> guard(classMutex());
    for (size_t slot = 0; slot < kFontCount; ++slot) {
        UIA::FontDescription description;
        description.resourceNumber = kStudioFonts[slot].resourceNumber;
        description.size = kStudioFonts[slot].size;
        description.faceCache = &renderCache();
        assets->fonts[slot] = UIA::Font(description);
    }
    loadFramedPicture(assets->boxSkin, kBoxSkinResource, 6, 3);
    loadFramedPicture(assets->navigation, kNavigationResource, 2, 0);
    loadFramedPicture(assets->calibration, kCalibrationResource, 1, 0);
    return assets;
}

DisplayDrawer::~DisplayDrawer() {
    if (!m_assets.isBuilt())
        return;
    std::lock_guard<std::mutex> guard(classMutex());
    for (UIA::Font& font : m_assets->fonts)
        DisplayFont::reset(font);
    m_assets->boxSkin.setSize(0, 0);
    m_assets->navigation.setSize(0, 0);
    m_assets->calibration.setSize(0, 0);
}

} // namespace BrakkaStudio

} // namespace OV::QHL2
