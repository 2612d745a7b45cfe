#include "platform/devices/HidReportDescriptor.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace OV::Platform {

namespace {

// Item prefixes: tag in bits 4-7, type in bits 2-3 (0 main, 1 global, 2 local), size code in bits 0-1.
enum ItemType : uint8_t { kMain = 0, kGlobal = 1, kLocal = 2 };
enum MainTag : uint8_t { kInput = 8, kOutput = 9, kFeature = 11 };
enum GlobalTag : uint8_t { kReportSize = 7, kReportId = 8, kReportCount = 9, kPush = 10, kPop = 11 };
constexpr uint8_t kLongItemPrefix = 0xFE;
constexpr size_t kMaxPushDepth = 32;
constexpr uint64_t kBitCap = uint64_t(kMaxHidReportLength) * 8;

struct GlobalState {
    uint64_t reportSize = 0;
    uint64_t reportCount = 0;
    uint32_t reportId = 0;
};

// Bits of one kind per report id.
using BitsById = std::map<uint32_t, uint64_t>;

uint32_t longestLength(const BitsById& bits) {
    uint64_t longest = 0;
    for (const auto& [id, count] : bits) {
        longest = std::max(longest, count);
    }
    if (bits.empty()) {
        return 0;
    }
    const uint64_t bytes = (longest + 7) / 8 + 1; // data bytes plus the id byte
    return uint32_t(std::min<uint64_t>(bytes, kMaxHidReportLength));
}

} // namespace

std::optional<HidReportLengths> parseHidReportLengths(std::span<const uint8_t> descriptor) {
    GlobalState global;
    std::vector<GlobalState> stack;
    std::array<BitsById, 3> bits; // input, output, feature
    bool usesIds = false;

    size_t position = 0;
    while (position < descriptor.size()) {
        const uint8_t prefix = descriptor[position];
        if (prefix == kLongItemPrefix) {
            if (descriptor.size() - position < 3) {
                return std::nullopt;
            }
            const size_t dataSize = descriptor[position + 1];
            if (descriptor.size() - position - 3 < dataSize) {
                return std::nullopt;
            }
            position += 3 + dataSize;
            continue;
        }
        const size_t sizeCode = prefix & 3u;
        const size_t dataSize = sizeCode == 3 ? 4 : sizeCode;
        if (descriptor.size() - position - 1 < dataSize) {
            return std::nullopt;
        }
        uint32_t value = 0;
        for (size_t i = 0; i < dataSize; ++i) {
            value |= uint32_t(descriptor[position + 1 + i]) << (8 * i);
        }
        position += 1 + dataSize;

        const uint8_t type = (prefix >> 2) & 3u;
        const uint8_t tag = prefix >> 4;
        if (type == kGlobal) {
            switch (tag) {
            case kReportSize:
                global.reportSize = value;
                break;
            case kReportCount:
                global.reportCount = value;
                break;
            case kReportId:
                if (value == 0 || value > 255) {
                    return std::nullopt;
                }
                global.reportId = value;
                usesIds = true;
                break;
            case kPush:
                if (stack.size() >= kMaxPushDepth) {
                    return std::nullopt;
                }
                stack.push_back(global);
                break;
            case kPop:
                if (stack.empty()) {
                    return std::nullopt;
                }
                global = stack.back();
                stack.pop_back();
                break;
            default:
                break;
            }
        } else if (type == kMain && (tag == kInput || tag == kOutput || tag == kFeature)) {
            BitsById& kind = bits[tag == kInput ? 0 : tag == kOutput ? 1 : 2];
            // Both factors are below 2^32, so the product fits; the sum saturates at the cap.
            const uint64_t itemBits = std::min(global.reportSize * global.reportCount, kBitCap);
            uint64_t& total = kind[global.reportId];
            total = std::min(total + itemBits, kBitCap);
        }
    }
    return HidReportLengths{longestLength(bits[0]), longestLength(bits[1]), longestLength(bits[2]), usesIds};
}

} // namespace OV::Platform
