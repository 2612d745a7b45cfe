#include "platform/power/PowerEvents.h"

#include <gtest/gtest.h>

#include <vector>

using namespace OV::Platform;

TEST(PowerEventMonitor, InjectedEventsReachTheHandlerAndStoppingJoins) {
    std::vector<PowerEvent> events;
    PowerEventMonitor monitor([&](PowerEvent event) { events.push_back(event); });
    monitor.inject(PowerEvent::Suspend);
    monitor.inject(PowerEvent::Resume);
    EXPECT_EQ(events, (std::vector<PowerEvent>{PowerEvent::Suspend, PowerEvent::Resume}));

    // Where logind cannot be reached there is nothing to listen to; either way stopping is clean.
    const bool listening = monitor.start();
    EXPECT_EQ(monitor.isListening(), listening);
    EXPECT_EQ(monitor.start(), listening);
    monitor.stop();
    EXPECT_FALSE(monitor.isListening());
    monitor.stop();
}
