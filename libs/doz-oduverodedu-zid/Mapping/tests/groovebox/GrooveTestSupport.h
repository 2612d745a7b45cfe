#pragma once

// Helpers of the groove-box tests: an assignment as one line of text, the families as a table, a proxy that also
// records system-exclusive messages, and an update thread and drawer that record what the handler asks of them.

#include "../MappingTestSupport.h"

#include "OV/QHL2/BrakkaHandlers.h"
#include "OV/QHL2/BrakkaMaps.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace OV::QHL2::GrooveTesting {

// "GroupA 10000018 k2 t176 c0 n80 +H@F0000033 p4 c9/9 ..." (k kind, t message type, c channel, n number, "off" when
// disabled, then each LED child: its suffix, control id, palette and colour indexes).
inline std::string describe(const Assignment& a) {
    char text[160];
    std::snprintf(text, sizeof text, "%s %08X k%d t%d c%d n%d%s", a.id.c_str(), a.controlId, a.kind,
                  a.messageType.value(), int(a.midiChannel), int(a.midiNumber), a.enabled ? "" : " off");
    std::string line = text;
    for (const Assignment* child : a.ledChildren) {
        std::snprintf(text, sizeof text, " +%s@%X p%d c%d/%d", child->id.substr(a.id.size()).c_str(), child->controlId,
                      child->palette, child->led.colorOnIndex, child->led.colorOffIndex);
        line += text;
    }
    return line;
}

// The line of the assignment with that id in a map (its own store first), or "missing <id>".
inline std::string describeId(const AssignmentMap& map, const std::string& id) {
    const Assignment* a = map.findAssignmentById(id);
    return a == nullptr ? "missing " + id : describe(*a);
}

struct Family {
    const char* name;
    std::function<std::unique_ptr<GrooveMap>()> makeTemplate;
    std::function<std::unique_ptr<MapHandler>(ControllerBase*)> makeHandler;
};

inline const std::vector<Family>& families() {
    static const std::vector<Family> all = {
        {"MK1", [] { return std::make_unique<BrakkaMK1::Map>(); },
         [](ControllerBase* p) { return std::make_unique<BrakkaMK1::MapHandler>(p); }},
        {"MK2", [] { return std::make_unique<BrakkaMK2::Map>(); },
         [](ControllerBase* p) { return std::make_unique<BrakkaMK2::MapHandler>(p); }},
        {"MK3", [] { return std::make_unique<BrakkaMK3::Map>(false); },
         [](ControllerBase* p) { return std::make_unique<BrakkaMK3::MapHandlerStandard>(p); }},
        {"Plus", [] { return std::make_unique<BrakkaMK3::Map>(true); },
         [](ControllerBase* p) { return std::make_unique<BrakkaMK3::MapHandlerPlus>(p); }},
        {"QuillMK1", [] { return std::make_unique<BrakkaQuillMK1::Map>(); },
         [](ControllerBase* p) { return std::make_unique<BrakkaQuillMK1::MapHandler>(p); }},
        {"QuillMK2", [] { return std::make_unique<BrakkaQuillMK2::Map>(); },
         [](ControllerBase* p) { return std::make_unique<BrakkaQuillMK2::MapHandler>(p); }},
        {"QuillMK3", [] { return std::make_unique<BrakkaQuillMK3::Map>(); },
         [](ControllerBase* p) { return std::make_unique<BrakkaQuillMK3::MapHandler>(p); }},
        {"Studio", [] { return std::make_unique<BrakkaStudio::Map>(0); },
         [](ControllerBase* p) { return std::make_unique<BrakkaStudio::MapHandler>(p); }},
        {"Rove", [] { return std::make_unique<BrakkaRove::Map>(0); },
         [](ControllerBase* p) { return std::make_unique<BrakkaRove::MapHandler>(p, 0); }},
    };
    return all;
}

inline void PrintTo(const Family& family, std::ostream* os) {
    *os << family.name;
}

inline std::string familyName(const testing::TestParamInfo<Family>& info) {
    return info.param.name;
}

// A proxy that also keeps the system-exclusive messages it is asked to send, as F0 ... F7 bytes.
class SysExController : public Testing::FakeController {
public:
    bool sendMidiBytes(const SysExRecord& record, uint8_t port, uint32_t) override {
        std::lock_guard<std::mutex> hold(mutex);
        std::vector<uint8_t> bytes{0xF0, uint8_t(record.manufacturerId >> 16), uint8_t(record.manufacturerId >> 8),
                                   uint8_t(record.manufacturerId)};
        bytes.insert(bytes.end(), record.data.begin(), record.data.end());
        bytes.push_back(0xF7);
        sysex.push_back(bytes);
        sysexPorts.push_back(port);
        return true;
    }
    std::vector<std::vector<uint8_t>> sysex;
    std::vector<uint8_t> sysexPorts;
};

class RecordingDrawer : public ScreenshotDrawer {
public:
    bool saveScreenshot(bool) override {
        ++screenshots;
        return true;
    }
    int screenshots = 0;
};

// An update thread that records the screen buttons and encoders it gets and consumes the ones it is told to.
class RecordingUpdateThread : public GrooveUpdateThread {
public:
    RecordingUpdateThread() : GrooveUpdateThread(nullptr) {}
    uint32_t handleScreenButton(uint32_t button, bool pressed, int32_t&) override {
        buttons.push_back(std::to_string(button) + (pressed ? "+" : "-"));
        return consumeButtons ? ScreenActionHandled : ScreenActionNone;
    }
    bool handleScreenEncoder(uint32_t encoder, float) override {
        encoders.push_back(encoder);
        return consumeEncoders;
    }
    ScreenshotDrawer* screenshotDrawer() override { return &drawer; }
    void onControlEvent(const ControllerMap*, uint32_t) override { ++controlEvents; }

    std::string takeButtons() {
        std::string text;
        for (const std::string& b : buttons)
            text += (text.empty() ? "" : " ") + b;
        buttons.clear();
        return text;
    }

    std::atomic<int> controlEvents{0};
    bool consumeButtons = false;
    bool consumeEncoders = false;
    std::vector<std::string> buttons;
    std::vector<uint32_t> encoders;
    RecordingDrawer drawer;
};

// A handler of type H with a recording thread and a fake proxy with LEDs (and a meter), brought online without the
// template file: device on, focused.
template <class H> struct Rig {
    template <class... Args> explicit Rig(size_t ledCount = 256, Args... args) : leds(ledCount) {
        proxy.leds = &leds;
        proxy.meter = &meter;
        auto recording = std::make_unique<RecordingUpdateThread>();
        thread = recording.get();
        handler = std::make_unique<H>(nullptr, args..., std::move(recording));
    }
    ~Rig() { handler->setController(nullptr); }

    // Device on and focused, as the service's mapping client brings it up (the test's own program-data folder
    // holds no template file, so the default template stays).
    void online() {
        handler->setInService(true);
        handler->attachController(&proxy, true);
        handler->onConnectionStateChanged(true);
        refresh();
    }
    // An LED pass (change kind 0), as the handler's own refreshes make.
    void refresh() { handler->onMapChanged(MapChange{ChangeRefresh, 0}); }

    void press(uint32_t button, bool down = true) { handler->onButtonEvents(Testing::buttonMessage({{button, down}})); }
    void click(uint32_t button) {
        press(button, true);
        press(button, false);
    }
    uint8_t led(uint32_t index) const { return leds.bytes.at(index); }

    SysExController proxy;
    Testing::FakeLEDs leds;
    Testing::FakeMeter meter;
    RecordingUpdateThread* thread = nullptr;
    std::unique_ptr<H> handler;
};

} // namespace OV::QHL2::GrooveTesting
