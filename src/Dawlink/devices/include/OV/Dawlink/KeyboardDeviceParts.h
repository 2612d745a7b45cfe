#pragma once

// What the agent's keyboard device classes share: the state their flag handler and the device both see, the flag
// handler itself (pedal detectors and the root key of input report 1), and the user data block they keep in
// feature report 0xD0.

#include "devices/ControlHandlers.h"
#include "devices/ControllerDevice.h"

#include "OV/QHL2/MessageCodes.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

namespace OV::QHL2::Plenara {

inline constexpr uint32_t kRKey = makeFourCC('R', 'K', 'e', 'y');
inline constexpr int32_t kDefaultRootKey = 48;

// Written by the flag handler on the input thread and read by the value operations on any thread; each field is
// a relaxed atomic, so a reader sees the old or the new value.
struct KeyboardDetectState {
    explicit KeyboardDetectState(int32_t keys) : keyCount(keys) {}
    std::atomic<int32_t> keyCount;
    std::atomic<int32_t> rootKey{kDefaultRootKey};
    std::atomic<uint8_t> detectFlags{0}; // the whole flags byte of the last report 1
};

// One pedal detector: a bit of the flags byte, the value id of its event and the trace of its change.
struct PedalDetector {
    uint8_t bit = 0;
    uint32_t valueId = 0;
    const char* trace = nullptr; // "%s: ... changed to %d\n", on "Detect.Event"
};

// Report 1's flags byte and root key byte (both counted in the payload, the bytes after the report id) at fixed
// places, whatever payload offset the handler is listed with; the offset only decides, with the block size, that
// the report holds both bytes. A change of a detector bit sends its value event, a new root key of -3 or more
// "RKey"; lower root keys are traced as invalid and kept out.
class KeyboardFlagHandler : public ControlHandler {
public:
    KeyboardFlagHandler(KeyboardDetectState& state, uint32_t listedOffset, uint32_t flagsByte, uint32_t rootKeyByte,
                        std::initializer_list<PedalDetector> detectors);
    // Detect flags 0 and root key 48, without an event.
    void resetState() override;
    void begin() override {}
    void handle(ReportPayload payload, uint32_t offset) override;
    void end() override {}

private:
    KeyboardDetectState& m_state;
    uint32_t m_flagsByte;
    uint32_t m_rootKeyByte;
    std::vector<PedalDetector> m_detectors;
};

// The 32 bytes after the id of feature report 0xD0: a little-endian id in bytes 0-3 (the family's product id in
// the high 16 bits, byte 1 zero, byte 0 the data version), then the model's settings; the bytes a model does not
// use are written back as read. The caller holds the device's user-data mutex around every call.
class KeyboardUserData {
public:
    static constexpr uint8_t kReportId = 0xD0;
    static constexpr size_t kSize = 32;
    using Bytes = std::array<uint8_t, kSize>;

    // channel: the model's trace channel.
    KeyboardUserData(uint16_t familyProduct, const char* channel);

    // Reads the report. The family's id (any version) makes its bytes the kept ones and answers them; a failed or
    // short read and a foreign id answer nothing (a foreign id is traced, an erased block, id bytes FF FF, not).
    // Only a family block or an erased one allows the writes that follow.
    const Bytes* read(HIDDevice& device);
    // The kept bytes with the family id (version 1 unless the kept version is another non-zero one) and the
    // settings put in, written unless they equal the kept bytes. Nothing is written before a read allowed it:
    // the bytes kept "as read" would be 0xFF over what the device holds.
    bool write(HIDDevice& device, const std::function<void(Bytes&)>& putSettings);
    // Back to nothing read (every byte 0xFF, writes refused): at every open.
    void clear();
    const Bytes& bytes() const { return m_bytes; }

private:
    uint32_t familyId() const { return uint32_t(m_familyProduct) << 16; }

    uint16_t m_familyProduct;
    const char* m_channel;
    Bytes m_bytes{};
    bool m_writable = false;
};

// The 33-byte command report F4 22 pedal 03 config, zeros after.
bool sendPedalReport(HIDDevice& device, uint8_t pedal, uint8_t config);
// The three-byte mode report A0 first second.
bool sendModeReport(HIDDevice& device, uint8_t first, uint8_t second);
// A pedal mode (bits 0-1) from a value: a value whose bits 0-1 are 0 leaves it; answers whether it changed.
bool replacePedalMode(std::atomic<uint8_t>& config, uint32_t value);
// Trace of one level-1 line with an int on a channel, when it is enabled.
void traceChange(const char* channel, const char* format, int value);

} // namespace OV::QHL2::Plenara
