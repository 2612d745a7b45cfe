// The first keyboard generation's configuration against a simulated keyboard that records the reports it gets:
// the report set and order for each firmware generation and both key counts, change-only sending, the template
// header before or after the knob pages, shortened names, key zones, retries after a failed write, the
// application-mode pedal, keybed and touch-strip requests, and the keyboard mapping client's mode switching.

#include "ServerTestSupport.h"

#include "clients/KeyboardMappingClient.h"
#include "maps/KeyboardConfiguration.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace OV::QHL2::SERVER::KeyboardMK1 {
namespace {

using SERVER::Testing::request;

// A keyboard that records every report it is given (id first) and can refuse the next writes.
class SimulatedKeyboard : public KeyboardDevicePort {
public:
    bool writeOutputReport(std::span<const uint8_t> report) override {
        std::lock_guard<std::mutex> guard(mutex);
        if (failures > 0) {
            --failures;
            return false;
        }
        outputs.emplace_back(report.begin(), report.end());
        return true;
    }
    bool writeFeatureReport(std::span<const uint8_t> report) override {
        std::lock_guard<std::mutex> guard(mutex);
        features.emplace_back(report.begin(), report.end());
        return true;
    }
    bool getFirmwareVersion(uint32_t& v) override { return read(firmware, v); }
    bool getHardwareRevision(uint32_t& v) override { return read(revision, v); }
    bool getKeyCount(uint32_t& v) override { return read(keys, v); }

    // "A1:177 A2:145 ..." (id and size with the id byte) of what was written since the last call.
    std::string takeReports() {
        std::lock_guard<std::mutex> guard(mutex);
        std::string text;
        char buffer[16];
        for (const auto& r : outputs) {
            std::snprintf(buffer, sizeof buffer, "%02X:%zu", r[0], r.size());
            text += (text.empty() ? "" : " ") + std::string(buffer);
        }
        last = outputs;
        outputs.clear();
        return text;
    }
    // The data bytes (after the id) of the last taken report with that id.
    std::vector<uint8_t> lastData(uint8_t id) const {
        for (auto r = last.rbegin(); r != last.rend(); ++r)
            if ((*r)[0] == id)
                return std::vector<uint8_t>(r->begin() + 1, r->end());
        return {};
    }
    std::string takeFeatures() {
        std::lock_guard<std::mutex> guard(mutex);
        std::string text;
        char buffer[16];
        for (const auto& r : features) {
            for (const uint8_t b : r) {
                std::snprintf(buffer, sizeof buffer, "%02X", b);
                text += buffer;
            }
            text += " ";
        }
        features.clear();
        return text;
    }

    std::mutex mutex;
    std::vector<std::vector<uint8_t>> outputs;
    std::vector<std::vector<uint8_t>> last;
    std::vector<std::vector<uint8_t>> features;
    int failures = 0;
    uint32_t firmware = 48;
    uint32_t revision = 3;
    uint32_t keys = 49;
    bool factsReadable = true;

private:
    bool read(uint32_t value, uint32_t& out) const {
        if (!factsReadable)
            return false;
        out = value;
        return true;
    }
};

std::string bytesOf(const std::vector<uint8_t>& data, size_t from, size_t count) {
    std::string text;
    char buffer[4];
    for (size_t i = from; i < from + count && i < data.size(); ++i) {
        std::snprintf(buffer, sizeof buffer, "%02X", data[i]);
        text += (text.empty() ? "" : " ") + std::string(buffer);
    }
    return text;
}

struct Keyboard {
    explicit Keyboard(uint32_t firmware, uint32_t revision = 3, uint32_t keys = 49) {
        device.firmware = firmware;
        device.revision = revision;
        device.keys = keys;
        configuration.onDeviceConnected();
    }
    SimulatedKeyboard device;
    MappingClient::MapHandler handler;
    KeyboardConfiguration configuration{handler, device};
};

// --- the report set by firmware ---

struct FirmwareCase {
    const char* name;
    uint32_t firmware;
    uint32_t revision;
    uint32_t keys;
    const char* reports;
};

void PrintTo(const FirmwareCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyboardUpload : public testing::TestWithParam<FirmwareCase> {};

TEST_P(KeyboardUpload, FirstUploadSendsEveryReportAndASecondNothing) {
    const FirmwareCase& c = GetParam();
    Keyboard keyboard(c.firmware, c.revision, c.keys);
    keyboard.configuration.uploadConfiguration();
    EXPECT_EQ(keyboard.device.takeReports(), c.reports);
    keyboard.configuration.uploadConfiguration();
    EXPECT_EQ(keyboard.device.takeReports(), "");
}

// The default template has two knob pages, the first current: the other page goes first.
// clang-format off
const FirmwareCase kFirmwareCases[] = {
    {"Firmware8", 8, 3, 49, "A1:161 A2:145 A3:53 A4:129"},
    {"Firmware9", 9, 3, 49, "A1:177 A2:145 A3:53 A4:129"},
    {"Firmware47", 47, 3, 88, "A1:177 A2:145 A3:53 A4:129"},
    {"Firmware48", 48, 3, 88, "AF:13 A5:171 A5:171 A6:77 A4:129"},
    {"Firmware70With88Keys", 70, 3, 88, "AF:13 A5:171 A5:171 A6:77 A4:129"},
    {"Firmware71With88Keys", 71, 3, 88, "AF:13 A5:171 A5:171 A6:77 A7:13 A4:129"},
    {"Firmware71With49Keys", 71, 3, 49, "AF:13 A5:171 A5:171 A6:77 A4:129"},
    {"Firmware71Revision2", 71, 2, 88, "AF:13 A5:171 A5:171 A6:77 A4:129"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Firmware, KeyboardUpload, testing::ValuesIn(kFirmwareCases),
                         [](const testing::TestParamInfo<FirmwareCase>& info) { return std::string(info.param.name); });

TEST(KeyboardUploadContent, PagesGoInOrderWithTheCurrentLast) {
    Keyboard keyboard(48);
    keyboard.handler.selectSectionPage(0, 1, false);
    keyboard.configuration.uploadConfiguration();
    keyboard.device.takeReports();
    ASSERT_EQ(keyboard.device.last.size(), 5u);
    EXPECT_EQ(keyboard.device.last[1][1 + 168], 0) << "page 0 first";
    EXPECT_EQ(keyboard.device.last[2][1 + 168], 1) << "the current page last";
    const std::vector<uint8_t> header = keyboard.device.lastData(0xAF);
    EXPECT_EQ(bytesOf(header, 0, 4), "01 02 00 00");
    // Every knob record differs from the unknown cache: all eight bits of the changed-knob mask.
    EXPECT_EQ(keyboard.device.last[1][1 + 169], 0xFF);
    // Knob 1 of page 0: CC 14, its name "Endless…" shortened to eight characters, left-aligned.
    const std::vector<uint8_t>& page0 = keyboard.device.last[1];
    EXPECT_EQ(bytesOf(page0, 1, 4), "03 0E 00 00");
    for (size_t i = 0; i < 8; ++i)
        EXPECT_LT(page0[1 + 96 + i], 0x80);
    EXPECT_NE(page0[1 + 96], 0);
}

TEST(KeyboardUploadContent, OnlyTheChangedPageGoesUpWithItsKnobMask) {
    Keyboard keyboard(48);
    keyboard.configuration.uploadConfiguration();
    keyboard.device.takeReports();
    keyboard.handler.writeCurrentTemplate([](const Plenara::DirixMK1::Map* map) {
        auto* page = map->getPageCollection(0, 0)->getPage(1);
        page->findAssignmentByControlId(ControlClass::Knob | 2)->midiNumber = 99;
    });
    keyboard.configuration.uploadConfiguration();
    EXPECT_EQ(keyboard.device.takeReports(), "A5:171");
    const std::vector<uint8_t> page = keyboard.device.lastData(0xA5);
    EXPECT_EQ(page[168], 1);
    EXPECT_EQ(page[169], 0x04);
    EXPECT_EQ(page[24 + 1], 99);
}

TEST(KeyboardUploadContent, HeaderGoesBeforeThePagesWhenPagesWereRemovedAndAfterWhenAdded) {
    Keyboard keyboard(48);
    keyboard.configuration.uploadConfiguration();
    keyboard.device.takeReports();

    keyboard.handler.addPageToCollection(0, "Page 3", false);
    keyboard.configuration.uploadConfiguration();
    EXPECT_EQ(keyboard.device.takeReports(), "A5:171 AF:13");

    keyboard.handler.removeCurrentPageLocked(0);
    keyboard.configuration.uploadConfiguration();
    const std::string reports = keyboard.device.takeReports();
    EXPECT_EQ(reports.substr(0, 6), "AF:13 ") << reports;
}

TEST(KeyboardUploadContent, NamesAreShortenedAndRightAligned) {
    Keyboard keyboard(9);
    keyboard.handler.setTemplateName(0, "Abc");
    keyboard.configuration.uploadConfiguration();
    keyboard.device.takeReports();
    const std::vector<uint8_t> knobs = keyboard.device.lastData(0xA1);
    ASSERT_EQ(knobs.size(), 176u);
    EXPECT_EQ(bytesOf(knobs, 160, 8), "00 00 00 00 00 41 62 63");
    // "Page 1" as the mapping library shortens names: its words joined.
    EXPECT_EQ(bytesOf(knobs, 168, 8), "00 00 00 50 61 67 65 31");

    keyboard.handler.setTemplateName(0, "A very long template name");
    keyboard.configuration.uploadConfiguration();
    keyboard.device.takeReports();
    const std::vector<uint8_t> renamed = keyboard.device.lastData(0xA1);
    size_t used = 0;
    for (size_t i = 160; i < 168; ++i)
        used += renamed[i] != 0 ? 1 : 0;
    EXPECT_EQ(used, 8u);
}

TEST(KeyboardUploadContent, KeyZonesEndAt127AndTheRestAreOff) {
    Keyboard keyboard(48);
    keyboard.handler.addKeyZone();
    keyboard.handler.addKeyZone();
    ASSERT_EQ(keyboard.handler.getKeyZones().size(), 3u);
    keyboard.configuration.uploadConfiguration();
    keyboard.device.takeReports();
    const std::vector<uint8_t> zones = keyboard.device.lastData(0xA4);
    ASSERT_EQ(zones.size(), 128u);
    EXPECT_LT(zones[0], 127);
    EXPECT_LT(zones[8], 127);
    EXPECT_EQ(zones[16], 127);
    EXPECT_EQ(zones[16 + 3] & 0x80, 0);
    for (size_t r = 3; r < 16; ++r) {
        EXPECT_EQ(zones[8 * r], 127) << r;
        EXPECT_EQ(zones[8 * r + 3] & 0x80, 0x80) << r;
    }
}

TEST(KeyboardUploadContent, FailedWriteIsSentAgainByTheNextUpload) {
    Keyboard keyboard(8);
    keyboard.device.failures = 1; // the knob report fails
    keyboard.configuration.uploadConfiguration();
    EXPECT_EQ(keyboard.device.takeReports(), "A2:145 A3:53 A4:129");
    keyboard.configuration.uploadConfiguration();
    EXPECT_EQ(keyboard.device.takeReports(), "A1:161");
}

TEST(KeyboardUploadContent, ConnectingAgainSendsEverythingAgain) {
    Keyboard keyboard(48);
    keyboard.configuration.uploadConfiguration();
    keyboard.device.takeReports();
    keyboard.configuration.onDeviceConnected();
    keyboard.configuration.uploadConfiguration();
    EXPECT_EQ(keyboard.device.takeReports(), "AF:13 A5:171 A5:171 A6:77 A4:129");
}

// --- application mode ---

std::array<uint8_t, 24> pedalPayload(uint8_t tip, uint8_t ring, uint8_t pedal) {
    std::array<uint8_t, 24> p{};
    p[0] = 3;
    p[1] = tip;
    p[8] = 3;
    p[9] = ring;
    p[16] = 3;
    p[17] = pedal;
    return p;
}

TEST(KeyboardApplicationMode, VelocityCurve) {
    Keyboard keyboard(48);
    keyboard.configuration.setVelocityCurve(8);
    EXPECT_EQ(keyboard.device.takeReports(), "");
    keyboard.configuration.setVelocityCurve(3);
    EXPECT_EQ(keyboard.device.takeReports(), "A4:129");
    const std::vector<uint8_t> report = keyboard.device.lastData(0xA4);
    EXPECT_EQ(bytesOf(report, 0, 8), "7F 00 00 03 00 00 00 00");
    EXPECT_EQ(bytesOf(report, 8, 8), "00 00 00 00 00 00 00 00");
    keyboard.configuration.setVelocityCurve(3);
    EXPECT_EQ(keyboard.device.takeReports(), "");
}

TEST(KeyboardApplicationMode, PedalsBelow48SendOnlyWhatChanged) {
    Keyboard keyboard(47);
    const auto first = pedalPayload(64, 65, 11);
    keyboard.configuration.configurePedals(first);
    EXPECT_EQ(keyboard.device.takeReports(), "A3:53 A2:145");
    EXPECT_EQ(bytesOf(keyboard.device.lastData(0xA2), 120, 2), "03 40");
    EXPECT_EQ(bytesOf(keyboard.device.lastData(0xA2), 132, 2), "03 41");
    EXPECT_EQ(bytesOf(keyboard.device.lastData(0xA3), 0, 12), "03 0B 00 00 00 00 00 00 00 00 00 00");
    keyboard.configuration.configurePedals(first);
    EXPECT_EQ(keyboard.device.takeReports(), "");
    keyboard.configuration.configurePedals(pedalPayload(64, 66, 11)); // only the ring
    EXPECT_EQ(keyboard.device.takeReports(), "A2:145");
}

TEST(KeyboardApplicationMode, PedalsFrom48GoUpCombinedAndNeedATemplate) {
    Keyboard keyboard(48);
    keyboard.configuration.configurePedals(pedalPayload(64, 65, 11));
    EXPECT_EQ(keyboard.device.takeReports(), "A6:77");
    const std::vector<uint8_t> combined = keyboard.device.lastData(0xA6);
    EXPECT_EQ(bytesOf(combined, 52, 2), "03 40");
    EXPECT_EQ(bytesOf(combined, 64, 2), "03 41");
    keyboard.configuration.configurePedals(pedalPayload(64, 65, 11));
    EXPECT_EQ(keyboard.device.takeReports(), "");
}

TEST(KeyboardApplicationMode, TouchstripsAndTheSharedCache) {
    Keyboard keyboard(47);
    std::array<uint8_t, 40> strips{};
    strips[10] = 1;
    strips[30] = 2;
    keyboard.configuration.configureTouchstrip(strips);
    EXPECT_EQ(keyboard.device.takeReports(), "A3:53");
    EXPECT_EQ(keyboard.device.lastData(0xA3)[12 + 10], 1);
    keyboard.configuration.configureTouchstrip(strips);
    EXPECT_EQ(keyboard.device.takeReports(), "");
    // The MIDI-mode upload compares with the same cache: its own strips differ, so 0xA3 goes up again.
    keyboard.configuration.uploadConfiguration();
    EXPECT_NE(keyboard.device.takeReports().find("A3:53"), std::string::npos);
}

TEST(KeyboardApplicationMode, FailedWriteIsSentAgainWithTheSameRequest) {
    Keyboard keyboard(48);
    keyboard.device.failures = 1;
    keyboard.configuration.setVelocityCurve(2);
    EXPECT_EQ(keyboard.device.takeReports(), "");
    keyboard.configuration.setVelocityCurve(2);
    EXPECT_EQ(keyboard.device.takeReports(), "A4:129");
    std::array<uint8_t, 40> strips{};
    keyboard.device.failures = 1;
    keyboard.configuration.configureTouchstrip(strips);
    keyboard.configuration.configureTouchstrip(strips);
    EXPECT_EQ(keyboard.device.takeReports(), "A6:77");
}

// A handler without a current template.
class NoTemplate : public KeyboardTemplateAccess {
public:
    void readCurrentTemplate(const Use& use) const override { use(nullptr); }
    void writeCurrentTemplate(const Use& use) override { use(nullptr); }
};

TEST(KeyboardApplicationMode, WithoutTemplateNothingIsSent) {
    for (const uint32_t firmware : {8u, 48u}) {
        SimulatedKeyboard device;
        device.firmware = firmware;
        NoTemplate none;
        KeyboardConfiguration configuration(none, device);
        configuration.onDeviceConnected();
        std::array<uint8_t, 40> strips{};
        strips[0] = 3;
        configuration.uploadConfiguration();
        EXPECT_EQ(device.takeReports(), "") << firmware;
        if (firmware >= 48) {
            configuration.configureTouchstrip(strips);
            configuration.configurePedals(pedalPayload(1, 2, 3));
            EXPECT_EQ(device.takeReports(), "");
        }
    }
}

// --- the keyboard mapping client ---

struct ClientRig {
    ClientRig() { device.firmware = 48; }
    void send(uint32_t code, std::vector<uint32_t> words) {
        Message message = request(code, std::move(words));
        client.handleMessage(message);
    }
    SimulatedKeyboard device;
    MappingClient client{nullptr, device};
};

TEST(KeyboardMappingClient, ModeReportsGoOnceOnEachFocusEdge) {
    ClientRig rig;
    rig.send(Codes::FocusState, {FourCC::True});
    EXPECT_EQ(rig.device.takeFeatures(), "") << "no device yet";
    rig.send(Codes::DeviceState, {FourCC::True});
    EXPECT_EQ(rig.device.takeFeatures(), "A0D900 ");
    EXPECT_EQ(rig.device.takeReports(), "AF:13 A5:171 A5:171 A6:77 A4:129");
    EXPECT_EQ(rig.client.keyboardMode(), MappingClient::kModeMidi);
    rig.send(Codes::FocusState, {FourCC::True});
    EXPECT_EQ(rig.device.takeFeatures(), "");
    rig.send(Codes::FocusState, {0});
    EXPECT_EQ(rig.device.takeFeatures(), "A00000 ");
    rig.send(Codes::FocusState, {0});
    EXPECT_EQ(rig.device.takeFeatures(), "");
    rig.send(Codes::FocusState, {FourCC::True});
    EXPECT_EQ(rig.device.takeFeatures(), "A0D900 ");
    EXPECT_EQ(rig.device.takeReports(), "") << "nothing changed since the last upload";
}

TEST(KeyboardMappingClient, DeviceFactsAreKeptOnlyWhenRead) {
    ClientRig rig;
    rig.device.firmware = 71;
    rig.send(Codes::DeviceState, {FourCC::True});
    EXPECT_EQ(rig.client.configuration().firmwareVersion(), 71u);
    rig.device.factsReadable = false;
    rig.send(Codes::DeviceState, {FourCC::True});
    EXPECT_EQ(rig.client.configuration().firmwareVersion(), 71u);
}

TEST(KeyboardMappingClient, KnobPageAndTemplateButtonsUploadAgain) {
    ClientRig rig;
    rig.send(Codes::DeviceState, {FourCC::True});
    rig.send(Codes::FocusState, {FourCC::True});
    rig.device.takeReports();
    rig.client.keyboardHandler().addTemplate("Second", false);

    rig.send(Codes::ValueChangedU, {MappingClient::kKnobPageKey, 1});
    EXPECT_EQ(rig.client.keyboardHandler().getCurrentPageIndexOfCollection(0), 1);
    EXPECT_EQ(rig.device.takeReports(), "AF:13") << "only the header names another current page";

    Message buttons(Codes::ButtonEvents, EventFrame::kEntriesOffset + EventFrame::kButtonEntrySize);
    buttons.setWord(EventFrame::kCountOffset, 1);
    buttons.setWord(EventFrame::kEntriesOffset, 3);
    buttons.setByte(EventFrame::kEntriesOffset + 4, 1);
    buttons.setRequestSize(static_cast<uint32_t>(EventFrame::kEntriesOffset - 12 + EventFrame::kButtonEntrySize));
    rig.client.handleMessage(buttons);
    EXPECT_EQ(rig.client.keyboardHandler().getCurrentTemplateIndex(), 1u);
    EXPECT_NE(rig.device.takeReports(), "");
}

// The upload holds the client's mutex, then the handler's lock; 'psC' and 'CN' arriving on other threads meanwhile
// keep that order and finish.
TEST(KeyboardMappingClient, UploadWhilePedalAndFocusMessagesArrive) {
    ClientRig rig;
    rig.send(Codes::DeviceState, {FourCC::True});
    std::atomic<bool> stop{false};
    std::thread pedals([&] {
        for (uint8_t i = 0; !stop.load(); ++i)
            rig.client.configurePedals(pedalPayload(i, 1, 2));
    });
    std::thread focus([&] {
        for (int i = 0; !stop.load(); ++i)
            rig.send(Codes::FocusState, {i % 2 == 0 ? FourCC::True : 0u});
    });
    for (int i = 0; i < 200; ++i) {
        rig.client.uploadConfiguration();
        rig.client.keyboardHandler().addPageToCollection(0, "Page", false);
        if (i % 3 == 0)
            rig.client.keyboardHandler().removeCurrentPageLocked(0);
    }
    stop.store(true);
    pedals.join();
    focus.join();
    SUCCEED();
}

} // namespace
} // namespace OV::QHL2::SERVER::KeyboardMK1
