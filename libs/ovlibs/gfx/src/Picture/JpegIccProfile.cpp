/*
 * Rebuilds an ICC profile from libjpeg's linked list of saved markers. A first pass files each
 * piece under its sequence number and a second joins them by number, so the markers may come in
 * any order.
 */
#include "JpegIccProfile.h"

#include <array>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace OV::UIA {

namespace {

constexpr std::array<char, 12> kIccSignature{'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', '\0'};
constexpr unsigned kHeaderBytes = 14;

} // namespace

std::vector<std::uint8_t> assembleIccProfile(const jpeg_marker_struct* markers) {
    struct Part {
        const JOCTET* data = nullptr;
        unsigned length = 0;
    };
    // Indexed by a one-byte sequence number, so 256 places cover each possible value; place 0
    // stays empty.
    std::array<Part, 256> parts{};
    unsigned count = 0;
    bool any = false;
    for (const jpeg_marker_struct* marker = markers; marker != nullptr; marker = marker->next) {
        if (marker->marker != JPEG_APP0 + 2 || marker->data_length < kHeaderBytes ||
            std::memcmp(marker->data, kIccSignature.data(), kIccSignature.size()) != 0) {
            continue;
        }
        const unsigned sequence = marker->data[12];
        const unsigned total = marker->data[13];
        if (!any) {
            count = total;
            any = true;
        } else if (total != count) {
            return {};
        }
        // A non-null pointer means the number was seen before. A marker of exactly 14 bytes has
        // length 0 but still counts as present.
        if (sequence == 0 || sequence > count || parts[sequence].data != nullptr) {
            return {};
        }
        // This points into the marker's own data, so the list must stay alive until the copy
        // below.
        parts[sequence] = {marker->data + kHeaderBytes, marker->data_length - kHeaderBytes};
    }
    std::vector<std::uint8_t> profile;
    for (unsigned sequence = 1; sequence <= count; ++sequence) {
        if (parts[sequence].data == nullptr) {
            return {};
        }
        profile.insert(profile.end(), parts[sequence].data, parts[sequence].data + parts[sequence].length);
    }
    return profile;
}

} // namespace OV::UIA
