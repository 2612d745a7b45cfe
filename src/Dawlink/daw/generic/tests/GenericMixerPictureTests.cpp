// The generic mixer page as the DAW's state fills it: a connected DAW's tracks, levels, meters and selection on both
// displays, drawn by the page framework and compared with the golden pictures.

#include "DawLinkFixtures.h"

#include "OV/dawcontrol/generic_daw/GenericDAW.h"
#include "OV/dawcontrol/generic_daw/PDS2GenericDAWCallback.h"
#include "OV/dawcontrol/hw/gui/DisplayResources.h"
#include "ov/pic/Context.h"
#include "ov/pic/View.h"

#include "OV/QWL/WidgetLibrary.h"
#include "OV/TestSupport/GoldenPngSupport.h"

#include <gtest/gtest.h>

namespace OV::dawcontrol::generic_daw {
namespace {

using testing::Bytes;
using testing::dawControlChange;
using testing::dcFrame;
using testing::FakeKeyboard;
using testing::indexAndText;

class MixerDisplayEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!QWL::isWidgetLibraryInitialised())
            QWL::Init_QWL();
        hw::gui::registerDisplayResources();
    }
};

const ::testing::Environment* const kMixerDisplayEnvironment =
    ::testing::AddGlobalTestEnvironment(new MixerDisplayEnvironment);

TEST(GenericMixerPicture, TracksOfAConnectedDaw) {
    ov::pic::Context context;
    for (std::size_t display = 0; display < 2; ++display)
        context.addView(kKeyboardViews[display], hw::kDisplayViewRectangles[display]).get();
    {
        FakeKeyboard keyboard;
        keyboard.pages.context = &context;
        GenericDAWServer server(keyboard);
        const auto fromDaw = [&server](const Bytes& bytes) { EXPECT_TRUE(server.onMidiFromDaw(bytes)); };
        fromDaw(dawControlChange(1, 2));
        const std::vector<std::string> names = {"Kick", "Snare", "Hi-Hat", "Bass", "Keys", "Lead Vocal"};
        for (uint8_t track = 0; track < names.size(); ++track) {
            fromDaw(dcFrame(64, 1, {track}));
            fromDaw(dcFrame(72, 0, indexAndText(track, names[track])));
            fromDaw(dcFrame(70, 0, indexAndText(track, std::to_string(-3 * track) + ".0 dB")));
            fromDaw(dawControlChange(uint8_t(80 + track), uint8_t(120 - 15 * track)));
            fromDaw(dawControlChange(uint8_t(88 + track), uint8_t(16 * track)));
        }
        fromDaw(dcFrame(67, 1, {1}));
        fromDaw(dcFrame(68, 1, {3}));
        fromDaw(dcFrame(66, 1, {2}));
        fromDaw(dcFrame(73, 2, {0, 110, 100, 96, 60, 70, 127, 120, 40, 30, 80, 90}));
        keyboard.press(32, true);
        keyboard.press(32, false);
        keyboard.pages.updateCurrentPage();
        for (const GP::InternedString& view : kKeyboardViews)
            context.showPage(kPageGenericMixer, view).get();
        // The meters settle over the page's ticks, each drawn as the display thread draws them.
        for (int tick = 0; tick < 40; ++tick) {
            keyboard.pages.updateCurrentPage();
            for (std::size_t display = 0; display < 2; ++display) {
                GP::Rect rectangle = hw::kDisplayViewRectangles[display];
                static_cast<void>(context.getView(kKeyboardViews[display]).get()->render(rectangle));
            }
        }
        for (std::size_t display = 0; display < 2; ++display) {
            const ov::pic::View* view = context.getView(kKeyboardViews[display]).get();
            GP::Rect rectangle = hw::kDisplayViewRectangles[display];
            const UIA::Picture& drawn = view->render(rectangle);
            QWL::Testing::expectGoldenPng(drawn, display == 0 ? "generic-mixer-left.png" : "generic-mixer-right.png");
        }
    }
}

} // namespace
} // namespace OV::dawcontrol::generic_daw
