// An F1 handler used by the device's event thread while the editor creates templates and pages on it.

#include "OV/QHL2/SpindraDirix.h"

#include "../MappingTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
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

    std::atomic<bool> stop{false};
    std::thread events([&] {
        bool down = false;
        while (!stop.load()) {
            down = !down;
            handler.onButtonEvents(buttonMessage({{5, down}, {23, down}}));
            handler.onEncoderEvents(valueMessage(Codes::EncoderEvents, {{4, down ? 0.75f : 0.25f}}));
        }
    });
    for (int i = 0; i < 40; ++i) {
        handler.addTemplate("Editor " + std::to_string(i), i % 2 == 0);
        handler.addPageToCollection(0, "Extra", false);
        const auto spare = handler.createTemplate(); // built beside the events, never installed
        EXPECT_EQ(spare->findAssignmentById("Sync")->midiChannel, 13);
    }
    stop = true;
    events.join();

    EXPECT_EQ(handler.getTemplateCount(), 41u);
    EXPECT_EQ(defaultButtonBehavior(), IButtonAssignment::BehaviorToggle);
    EXPECT_FALSE(defaultOnIfDown());
    EXPECT_FALSE(proxy.takeSent().empty());
}

} // namespace
