// An F1 handler used by the device's event thread while the editor creates templates and pages on it.

#include "OV/QHL2/SpindraDirix.h"

#include "../MappingTestSupport.h"
#include "DirixTestRig.h"
#include "OV/QHL2/MapHandlerUpdateThread.h"
#include "OV/TestSupport/RoundThreads.h"

#include <gtest/gtest.h>

#include <thread>

using namespace OV::QHL2;
using namespace OV::QHL2::Spindra;
using namespace OV::QHL2::Testing;

namespace {

TEST(DirixConcurrency, EventThreadAndEditorOnAnF1Handler) {
    FakeController proxy;
    DirixF1::MapHandler handler(&proxy, 1);
    handler.setInService(true);
    handler.attachController(&proxy, true);
    handler.onConnectionStateChanged(true);

    OV::TestSupport::RoundThreads events;
    events.start([&](uint64_t round) {
        const bool down = round % 2 == 0;
        handler.onButtonEvents(buttonMessage({{5, down}, {23, down}}));
        handler.onEncoderEvents(valueMessage(Codes::EncoderEvents, {{4, down ? 0.75f : 0.25f}}));
    });
    // The editor starts once the events flow, so that it edits beside them.
    ASSERT_TRUE(events.waitForRounds(4));
    for (int i = 0; i < 40; ++i) {
        handler.addTemplate("Editor " + std::to_string(i), i % 2 == 0);
        handler.addPageToCollection(0, "Extra", false);
        const auto spare = handler.createTemplate(); // built beside the events, never installed
        EXPECT_EQ(spare->findAssignmentById("Sync")->midiChannel, 13);
    }
    events.stop();

    EXPECT_EQ(handler.getTemplateCount(), 41u);
    EXPECT_EQ(defaultButtonBehavior(), IButtonAssignment::BehaviorToggle);
    EXPECT_FALSE(defaultOnIfDown());
    EXPECT_FALSE(proxy.takeSent().empty());
}

TEST(DirixConcurrency, S8LEDPassesBesideTheEditorAndTheUpdateThread) {
    DirixRig rig(DirixModel::S8);
    DirixS8::MapHandler& handler = static_cast<DirixS8::MapHandler&>(*rig.handler);
    ASSERT_TRUE(handler.updateThread()->isRunning());

    OV::TestSupport::RoundThreads threads;
    threads.start([&](uint64_t round) {
        const bool down = round % 2 == 0;
        // Pads, a template arrow, the settings button and a touch sensor.
        handler.onButtonEvents(buttonMessage({{24, down}, {88, down}, {14, down}, {5, down}, {48, down}}));
    });
    threads.start([&](uint64_t) {
        handler.updateThread()->requestLEDRefresh();
        handler.updateThread()->wake();
        std::this_thread::yield();
    });
    ASSERT_TRUE(threads.waitForRounds(4));
    for (int i = 0; i < 20; ++i) {
        handler.addTemplate("Editor " + std::to_string(i), i % 2 == 0);
        handler.addPageToCollection(0, "Extra", i % 3 == 0);
    }
    threads.stop();

    EXPECT_EQ(handler.getTemplateCount(), 21u);
    EXPECT_EQ(rig.at(29), 228); // the settings button's LED, whichever screen was shown last
}

} // namespace
