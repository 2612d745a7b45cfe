// The Live mixer page's two threads: key and knob events through the callback on one (as the delivery thread
// brings them) while the service thread updates the page and sets the callback's LEDs on every tick. Run under
// ThreadSanitizer as well, where a plain field shared between them would be reported.

#include "LiveKeyboardDoubles.h"

#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/live/LiveCallbacks.h"
#include "OV/dawcontrol/live/LiveClient.h"
#include "OV/dawcontrol/live/pages/Mixer.h"
#include "ov/pic/Context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace OV::dawcontrol::live::testing {
namespace {

TEST(LiveMixerThreadTest, KeyEventsAndPageUpdatesRunTogether) {
    for (const int32_t type : {1, 4}) {
        ov::pic::Context context;
        FakeLiveClient client;
        client.makeSession(40, 2, true);
        SimplePageManager pages;
        RecordingHandle handle(type);
        handle.pages = &pages;
        auto callback = LiveClient::makeControllerCallback(type, client, handle);
        ASSERT_TRUE(pages.showPage(kPageLiveMixer));
        hw::HardwarePage& page = *pages.current();
        page.setContext(&context);
        page.attach();
        auto& live = dynamic_cast<LiveCallback&>(*callback);
        const bool grooveBox = type == 4;
        const uint32_t bankRight = grooveBox ? 50 : 21, bankLeft = grooveBox ? 59 : 23, column = grooveBox ? 66 : 5;

        std::atomic<bool> done{false};
        std::thread service([&] {
            while (!done.load()) {
                page.update();
                callback->updateLeds();
            }
        });
        for (int round = 0; round < 300; ++round) {
            live.handleButton(round % 3 == 0 ? bankLeft : bankRight, true);
            live.handleEncoder(uint32_t(round % 8), 0.01);
            live.handleWheel(0, round % 2 == 0 ? 1 : -1);
            live.handleButton(column, true);
        }
        done = true;
        service.join();
        EXPECT_FALSE(client.actions().empty());
        callback.reset();
    }
}

} // namespace
} // namespace OV::dawcontrol::live::testing
