// The Live mixer page as a Live session fills it: ten tracks, two returns and the master, one track soloed and the
// meters at half, in bank 0 and in bank 1 on both displays, drawn by the page framework and compared with the
// golden pictures.

#include "LiveKeyboardDoubles.h"

#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/hw/HardwarePageManager.h"
#include "OV/dawcontrol/hw/gui/DisplayResources.h"
#include "OV/dawcontrol/live/pages/Mixer.h"
#include "ov/pic/Context.h"
#include "ov/pic/View.h"

#include "OV/QWL/WidgetLibrary.h"
#include "OV/TestSupport/GoldenPngSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::dawcontrol::live::testing {
namespace {

class LiveMixerDisplayEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!QWL::isWidgetLibraryInitialised())
            QWL::Init_QWL();
        hw::gui::registerDisplayResources();
    }
};

const ::testing::Environment* const kLiveMixerDisplayEnvironment =
    ::testing::AddGlobalTestEnvironment(new LiveMixerDisplayEnvironment);

// The session as the mirror holds it once Live has reported it: labels from the indices, the returns' from their
// names, volumes and pans spread out, track 4 soloed and track 6 muted.
void fillSession(FakeLiveClient& client) {
    const std::vector<std::string> names = {"Drums", "Bass", "Keys", "Pad",     "Lead",
                                            "Vox",   "FX",   "Perc", "Strings", "Choir"};
    client.makeSession(names.size(), 2, true);
    for (std::size_t index = 0; index < client.tracks.size(); ++index) {
        Track& record = client.tracks.at(index);
        if (index < names.size()) {
            record.name = names[index];
            record.label = std::to_string(index + 1);
        }
        record.volume = 0.3f + 0.06f * float(index % 10);
        record.pan = -0.8f + 0.16f * float(index % 11);
        record.meterLeft = record.meterRight = 0.5f;
    }
    client.tracks.at(10).label = "A";
    client.tracks.at(10).name = "Reverb";
    client.tracks.at(11).label = "B";
    client.tracks.at(11).name = "Delay";
    client.tracks.at(4).soloed = true;
    client.tracks.at(6).muted = true;
}

void expectScreens(pages::MixerPDS2& page, ov::pic::Context& context, const std::string& name) {
    for (const GP::InternedString& view : kKeyboardViews)
        context.showPage(kPageLiveMixer, view).get();
    // The meters and the bank's scroll settle over the page's ticks, each drawn as the display thread draws them.
    for (int tick = 0; tick < 40; ++tick) {
        page.update();
        for (std::size_t display = 0; display < 2; ++display) {
            GP::Rect rectangle = hw::kDisplayViewRectangles[display];
            static_cast<void>(context.getView(kKeyboardViews[display]).get()->render(rectangle));
        }
    }
    for (std::size_t display = 0; display < 2; ++display) {
        GP::Rect rectangle = hw::kDisplayViewRectangles[display];
        const UIA::Picture& drawn = context.getView(kKeyboardViews[display]).get()->render(rectangle);
        QWL::Testing::expectGoldenPng(drawn, name + (display == 0 ? "-left.png" : "-right.png"));
    }
}

TEST(LiveMixerPicture, ASessionInBankZeroAndBankOne) {
    ov::pic::Context context;
    for (std::size_t display = 0; display < 2; ++display)
        context.addView(kKeyboardViews[display], hw::kDisplayViewRectangles[display]).get();
    FakeLiveClient client;
    fillSession(client);
    RecordingHandle handle(1);
    {
        pages::MixerPDS2 page(handle, client);
        page.setContext(&context);
        page.attach();
        client.selectedTrack = 2;
        expectScreens(page, context, "live-mixer-bank0");
        client.selectedTrack = 9; // Live selects a track of the next bank: the page follows
        expectScreens(page, context, "live-mixer-bank1");
    }
}

} // namespace
} // namespace OV::dawcontrol::live::testing
