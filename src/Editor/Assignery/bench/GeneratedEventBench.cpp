// The automation keyword "device.generate.event" for knob 1 of the selected Brakka Controller MK2, run through the
// automation server's run_keyword as a robot's request reaches it (argument array in, PASS result out) until the
// knob's MIDI is recorded by the device proxy; beside the same knob's prebuilt 'eN' message handed to the same map
// handler, timed in the same run and the same way. Both turn the knob a little on and back, so that every call sends
// MIDI.
//
// Goal: at most 2 times the reference. Counters: us (one keyword call), reference_us (one prebuilt message), their
// ratio times_reference and goal_met, medians of alternate rounds in one process.

#include "../tests/MidiRecordingProxy.h"

#include "OV/Assignery/AutomationKeywords.h"
#include "OV/Automation/RobotServer.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/Model.h"
#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/Message.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/RatioBench.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>

namespace {

using namespace OV;

constexpr double kGoal = 2.0;
constexpr const char* kDevice = "Brakka Controller MK2";
constexpr uint32_t kKnob1 = 0x20000000; // knob 1's control id
constexpr size_t kKeptWords = 4096;     // the proxy's record is emptied beyond this, alike on both sides

// A private world for the controller manager: no hardware service answers in its pipe folder.
class BenchWorld {
public:
    BenchWorld() {
        for (const char* sub : {"common", "home", "config", "state", "settings", "programdata", "pipes"})
            std::filesystem::create_directories(m_root.path() / sub);
        m_environment.set("OV_COMMONFILES_DIR", (m_root.path() / "common").string())
            .set("HOME", (m_root.path() / "home").string())
            .set("XDG_CONFIG_HOME", (m_root.path() / "config").string())
            .set("XDG_STATE_HOME", (m_root.path() / "state").string())
            .set("XDG_DATA_HOME", (m_root.path() / "state").string())
            .set("OV_SETTINGS_DIR", (m_root.path() / "settings").string())
            .set("OV_PROGRAMDATA_DIR", (m_root.path() / "programdata").string())
            .set("OV_PIPE_DIR", (m_root.path() / "pipes").string());
    }

private:
    TestSupport::ScratchFolder m_root{TestSupport::temporaryFolder(), "ovkeywordbench"};
    TestSupport::ScopedEnvironment m_environment;
};

QHL2::Message knobMessage(float value) {
    QHL2::Message message(QHL2::Codes::EncoderEvents, QHL2::EventFrame::kEntriesOffset + 8);
    message.setReply(QHL2::Message::kPayloadOffset, 0);
    message.setWord(QHL2::EventFrame::kCountOffset, 1);
    message.setWord(QHL2::EventFrame::kEntriesOffset, kKnob1);
    message.setFloat(QHL2::EventFrame::kEntriesOffset + 4, value);
    message.setRequestSize(24);
    return message;
}

anyrpc::Value keywordCall(const char* value) {
    return anyrpc::Value::array({anyrpc::Value::string("device.generate.event"),
                                 anyrpc::Value::array({anyrpc::Value::string("Knob1"), anyrpc::Value::string(value)})});
}

void BM_GenerateKnobEventBesidePrebuiltMessage(benchmark::State& state) {
    BenchWorld world;
    ControllerManager& manager = ControllerManager::getInstance();
    manager.createFamilyControllers();
    manager.selectControllerByName(kDevice);
    Model* model = manager.getSelectedModel();
    if (model == nullptr || manager.getSelectedController()->getName() != kDevice) {
        state.SkipWithError("the Brakka Controller MK2 cannot be selected");
        ControllerManager::releaseInstance();
        return;
    }
    AssigneryTesting::MidiRecordingProxy proxy;
    QHL2::MapHandler& handler = model->getMapHandler();
    handler.setController(&proxy);
    model->setFocused(true);
    ov::robot::RobotServer server;
    registerAutomationKeywords(server);

    std::array<anyrpc::Value, 2> calls{keywordCall("0.05"), keywordCall("-0.05")};
    const std::array<QHL2::Message, 2> messages{knobMessage(0.05f), knobMessage(-0.05f)};
    size_t turn = 0;
    size_t keywordWords = 0;
    size_t referenceWords = 0;
    const auto keep = [&proxy](size_t& counted, size_t before) {
        counted += proxy.words.size() - before;
        if (proxy.words.size() > kKeptWords)
            proxy.words.clear();
    };
    // The request arrays are read in place: none of the keyword's reads grows them.
    auto keyword = [&] {
        anyrpc::Value& params = calls[turn++ & 1];
        anyrpc::Value result;
        const size_t before = proxy.words.size();
        server.runKeyword(params, result);
        benchmark::DoNotOptimize(result);
        keep(keywordWords, before);
    };
    auto reference = [&] {
        const size_t before = proxy.words.size();
        handler.onEncoderEvents(messages[turn++ & 1]);
        keep(referenceWords, before);
    };
    TestSupport::compareToReference(state, kGoal, TestSupport::RatioRounds{61, 200}, keyword, reference);
    state.counters["midi_words_per_keyword"] = double(keywordWords) / double(61 * 200 * state.iterations());
    state.counters["midi_words_per_reference"] = double(referenceWords) / double(61 * 200 * state.iterations());
    if (keywordWords == 0 || referenceWords == 0)
        state.SkipWithError("a knob event sent no MIDI");
    handler.setController(nullptr);
    ControllerManager::releaseInstance();
}

BENCHMARK(BM_GenerateKnobEventBesidePrebuiltMessage)->Iterations(3)->Unit(benchmark::kMicrosecond);

} // namespace
