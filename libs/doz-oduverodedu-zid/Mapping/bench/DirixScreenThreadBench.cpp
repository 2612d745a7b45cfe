// One composition of the S8's update thread after one cell changed: the cells copied, both screens drawn, the diff
// against the last-sent pictures and the changed rectangle run-encoded as the colour screens' upload does, against
// memcmp of the two 480 x 272 x 4-byte pictures in the same run. Goal: within 4x of that memcmp. The counters also
// give the bytes the change sends against a whole frame.

#include "OV/GP/ResourceLists.h"
#include "OV/QHL2/Assignment.h"
#include "OV/QHL2/DevicelessController.h"
#include "OV/QHL2/DisplayPacking.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/SpindraDirix.h"
#include "dj/DirixUpdateThreads.h"

#include "BenchScreens.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <span>
#include <vector>

using namespace OV;
using namespace OV::QHL2;

namespace {

using Clock = std::chrono::steady_clock;

// A screen that run-encodes what it is given and counts the encoded bytes.
class EncodingScreen : public Bench::SilentScreens {
public:
    float getContrast(uint32_t) override { return 1.0f; }
    uint32_t getBrightness(uint32_t) override { return 80; }
    bool sendPictureChanges(uint32_t, const UIA::Picture& picture, const Rect* given,
                            const UIA::Picture* previous) override {
        Rect rect = given ? *given : Rect(0, 0, picture.width(), picture.height());
        rect.alignForFormat(96);
        uint8_t* cursor = m_buffer.data();
        PixelEncoder::encodeRegion(picture, rect.x0, rect.y0, rect.width(), rect.height(), 96, cursor, m_buffer.size(),
                                   previous);
        bytes += static_cast<size_t>(cursor - m_buffer.data());
        rawBytes += static_cast<size_t>(rect.width()) * static_cast<size_t>(rect.height()) * 4;
        return true;
    }

    size_t bytes = 0;
    size_t rawBytes = 0;

private:
    std::vector<uint8_t> m_buffer = std::vector<uint8_t>(480 * 272 * 4 + 80);
};

class ScreenDevice : public DevicelessController {
public:
    Interfaces::LCDDisplay* getLCDDisplay() override { return &screen; }
    bool getValueU(uint32_t, uint32_t& value) override {
        value = 1;
        return true;
    }
    bool setValueU(uint32_t, uint32_t) override { return true; }
    bool setValueF(uint32_t, float) override { return true; }
    bool sendShortMidi(uint32_t, uint8_t, uint32_t) override { return true; }
    bool sendMidiWords(std::span<const uint32_t>, uint8_t, uint32_t) override { return true; }
    bool sendMidiBytes(const SysExRecord&, uint8_t, uint32_t) override { return true; }

    EncodingScreen screen;
};

void BM_DirixS8CompositionAfterOneCellChanged(benchmark::State& state) {
    GP::registerHardwareLibraryResources();
    ScreenDevice device;
    Spindra::DirixS8::MapUpdateThread thread(&device);
    MapHandlerUpdateThread::TemplateList templates;
    templates.push_back(std::make_unique<Spindra::DirixS8::Map>());
    ControllerMap& map = *templates.front();
    thread.drawList(Spindra::DirixUpdateThread::kTemplateScreen, templates, 0);
    MapHandlerUpdateThread& worker = thread;
    worker.drawScreen(Spindra::DirixUpdateThread::kTemplateScreen); // the first, whole picture
    device.screen.bytes = 0;
    device.screen.rawBytes = 0;

    // The upper cell "BtnFx1ButtonLeft" of the template's current state, switched on and off.
    Assignment* cell = map.findAssignmentByControlId(0x10000007u);
    if (cell == nullptr) {
        state.SkipWithError("the S8 template has no BtnFx1ButtonLeft");
        return;
    }
    cell->enabled = true;
    cell->button.noLed = 0;
    cell->setBehavior(IButtonAssignment::BehaviorGate, false);
    cell->setOnIfDown(false, false);
    const size_t bytes = 480u * 272u * 4u;
    Clock::duration composing{}, comparing{};
    volatile int sink = 0;
    int32_t turn = 0;
    for (auto _ : state) {
        cell->lastExtValue = (turn++ & 1) != 0 ? 127 : 0;
        cell->lastValue = cell->lastExtValue;
        const auto t0 = Clock::now();
        thread.refreshValues(&map);
        worker.drawScreen(Spindra::DirixUpdateThread::kTemplateScreen);
        const auto t1 = Clock::now();
        sink = sink + std::memcmp(thread.screen(0).pixels(), thread.lastSent(0).pixels(), bytes) +
               std::memcmp(thread.screen(1).pixels(), thread.lastSent(1).pixels(), bytes);
        const auto t2 = Clock::now();
        composing += t1 - t0;
        comparing += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    const auto us = [n](Clock::duration d) { return std::chrono::duration<double>(d).count() / n * 1e6; };
    state.counters["composition_us"] = us(composing);
    state.counters["memcmp_us"] = us(comparing);
    state.counters["composition_to_memcmp"] = us(composing) / us(comparing);
    state.counters["sent_raw_bytes"] = static_cast<double>(device.screen.rawBytes) / n;
    state.counters["sent_encoded_bytes"] = static_cast<double>(device.screen.bytes) / n;
    state.counters["whole_frame_bytes"] = static_cast<double>(bytes);
    state.counters["sent_to_whole_frame"] =
        static_cast<double>(device.screen.rawBytes) / n / static_cast<double>(bytes);
}
BENCHMARK(BM_DirixS8CompositionAfterOneCellChanged);

} // namespace
