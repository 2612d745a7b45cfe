// The keyboard model's template push: the worker's schedule on a clock the test moves (a burst of edits goes out
// at most every two seconds, each after a save; the standalone default goes right after a waiting change; a save
// that fails sends nothing and is tried again; the worker wakes no more often than its schedule asks), and the worker
// racing the UI thread's edits and connection changes on the steady clock (run under ThreadSanitizer too).

#include "KeyboardTestSupport.h"

#include "OV/QHL2/TemplateCollectionFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace OV;
using namespace OV::EditorTesting;
using namespace std::chrono_literals;
namespace Codes = OV::QHL2::Codes;
namespace fs = std::filesystem;

namespace {

class KeyboardWorker : public KeyboardUnit {
protected:
    DeviceUpdateClock* workerClock() override { return &clock; }
    void SetUp() override {
        KeyboardUnit::SetUp();
        if (IsSkipped())
            return;
        connect();
        ASSERT_TRUE(clock.awaitWaits(1)) << "the worker runs while the keyboard is connected";
    }

    void edit(const std::string& name) { unit().setTemplateName(0, name); }
    size_t pushes() const { return countOf(Codes::TemplatesSaved); }
    std::string savedFile() {
        std::ifstream in(QHL2::TemplateCollectionFile(unit().getMapHandler()).templateFilePath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Steps the clock until the condition holds, at most the given time.
    template <class Condition> bool stepUntil(Condition condition, std::chrono::milliseconds limit) {
        for (auto passed = 0ms; passed < limit; passed += 100ms) {
            if (condition())
                return true;
            clock.advance(100ms);
        }
        return condition();
    }

    SteppedClock clock;
};

TEST_F(KeyboardWorker, ABurstOfEditsIsPushedAtMostEveryTwoSecondsEachAfterItsSave) {
    std::vector<std::chrono::milliseconds> pushTimes;
    std::string lastEdit;
    for (int step = 0; step < 40; ++step) {
        if (step < 24) { // six seconds of edits, four a second
            lastEdit = "Edit " + std::to_string(step);
            edit(lastEdit);
        }
        const size_t before = pushes();
        clock.advance(250ms);
        if (pushes() > before) {
            ASSERT_EQ(pushes(), before + 1);
            pushTimes.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(clock.elapsed()));
            EXPECT_NE(savedFile().find(lastEdit), std::string::npos) << "pushed after the save of " << lastEdit;
        }
    }
    ASSERT_GE(pushTimes.size(), 3u);
    for (size_t i = 1; i < pushTimes.size(); ++i)
        EXPECT_GE(pushTimes[i] - pushTimes[i - 1], 2000ms) << "push " << i;
    EXPECT_LE(pushTimes.back(), 8000ms) << "the last edit went out after its wait";
    EXPECT_FALSE(unit().hasPendingDeviceUpdate());
    for (const auto& message : receivedOn(server, server.requestPipeName())) {
        if (message.code() == Codes::TemplatesSaved) {
            EXPECT_EQ(message.record().word(QHL2::WordFrame::kSubjectOffset), QHL2::FourCC::MMap);
        }
    }
}

TEST_F(KeyboardWorker, TheStandaloneDefaultFollowsAWaitingChangeInTheSamePass) {
    edit("First");
    ASSERT_TRUE(stepUntil([&] { return pushes() == 1; }, 1500ms));
    edit("Second"); // waits for its two seconds
    clock.advance(100ms);
    EXPECT_EQ(pushes(), 1u);
    ASSERT_TRUE(unit().supportsStandaloneDefault());
    unit().storeStandaloneDefault();
    ASSERT_TRUE(server.waitFor(Codes::StoreStandaloneDefault)) << "no step of the clock needed";
    std::vector<uint32_t> order;
    for (const auto& message : server.received())
        if (message.code() == Codes::TemplatesSaved || message.code() == Codes::StoreStandaloneDefault)
            order.push_back(message.code());
    EXPECT_EQ(order,
              (std::vector<uint32_t>{Codes::TemplatesSaved, Codes::TemplatesSaved, Codes::StoreStandaloneDefault}));
    EXPECT_NE(savedFile().find("Second"), std::string::npos);
}

TEST_F(KeyboardWorker, ASaveThatFailsSendsNothingAndIsTriedAgainInTheNextSlot) {
    edit("Saved");
    ASSERT_TRUE(stepUntil([&] { return pushes() == 1; }, 1500ms));
    const fs::path folder = QHL2::templateFolder();
    fs::remove_all(folder);
    edit("Not saved");
    for (int slot = 0; slot < 2; ++slot) {
        clock.advance(2100ms);
        EXPECT_EQ(pushes(), 1u) << "slot " << slot;
        EXPECT_TRUE(unit().hasPendingDeviceUpdate()) << "the change waits";
    }
    fs::create_directories(folder);
    ASSERT_TRUE(stepUntil([&] { return pushes() == 2; }, 2100ms));
    EXPECT_NE(savedFile().find("Not saved"), std::string::npos);
    EXPECT_FALSE(unit().hasPendingDeviceUpdate());
}

TEST_F(KeyboardWorker, TheWorkerWakesOnceASecondIdleAndAtMostTwiceWhileAChangeWaits) {
    uint64_t before = unit().deviceWorker.wakeUps();
    for (int i = 0; i < 50; ++i)
        clock.advance(100ms);
    EXPECT_EQ(unit().deviceWorker.wakeUps() - before, 5u) << "five idle seconds";

    edit("One");
    ASSERT_TRUE(stepUntil([&] { return pushes() == 1; }, 1500ms));
    edit("Two");
    before = unit().deviceWorker.wakeUps();
    ASSERT_TRUE(stepUntil([&] { return pushes() == 2; }, 2500ms));
    EXPECT_LE(unit().deviceWorker.wakeUps() - before, 2u) << "in the two seconds the change waited";
}

TEST_F(KeyboardWorker, TheWorkerRunsExactlyWhileTheKeyboardIsConnected) {
    PlenaraDirixInstanceModel& model = unit();
    EXPECT_TRUE(model.deviceWorker.isRunning());
    model.setConnected(false);
    EXPECT_FALSE(model.deviceWorker.isRunning());
    edit("Offline");
    EXPECT_FALSE(model.hasPendingDeviceUpdate()) << "nothing is pushed to a disconnected keyboard";
    EXPECT_EQ(pushes(), 0u);
    model.setConnected(true);
    EXPECT_TRUE(model.deviceWorker.isRunning());
    EXPECT_TRUE(waitUntil([&] { return pushes() == 1; })) << "the change waited for the connection";
}

// On the steady clock: the UI thread edits, asks for the standalone default (which makes the worker push at once)
// and drops and restores the connection while the worker pushes.
class KeyboardWorkerRace : public KeyboardUnit {};

TEST_F(KeyboardWorkerRace, EditsAndConnectionChangesRaceThePushes) {
    connect();
    PlenaraDirixInstanceModel& model = unit();
    const auto end = std::chrono::steady_clock::now() + 1500ms;
    for (int round = 0; std::chrono::steady_clock::now() < end; ++round) {
        model.setTemplateName(0, "Race " + std::to_string(round));
        if (round % 7 == 0)
            model.storeStandaloneDefault();
        if (round % 25 == 0) {
            model.setConnected(false);
            model.setConnected(true);
        }
        static_cast<void>(model.hasPendingDeviceUpdate()); // what the header action asks on the UI thread
        std::this_thread::yield();
    }
    ASSERT_TRUE(waitUntil([&] { return countOf(Codes::TemplatesSaved) > 0; }));
    model.setConnected(false);
    EXPECT_FALSE(model.deviceWorker.isRunning());
}

} // namespace
