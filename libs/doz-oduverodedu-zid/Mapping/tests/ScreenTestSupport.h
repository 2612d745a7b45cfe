#pragma once

// Helpers of the screen drawing tests: resources registered once, pictures shown as text rows ('#' black,
// '.' white, '?' anything else) so that a failing pixel table prints the picture it got, and a display that records
// every upload.

#include "OV/GP/ResourceLists.h"
#include "OV/QHL2/DisplayPacking.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/UIA/Picture.h"
#include "OV/UIA/PictureCombiner.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OV::QHL2::ScreenTesting {

inline void registerResources() {
    GP::registerHardwareLibraryResources();
}

inline std::unique_ptr<UIA::Picture> whitePicture(int32_t width, int32_t height, uint32_t colour = 0xFFFFFFFFu) {
    auto picture = std::make_unique<UIA::Picture>();
    picture->setSize(width, height);
    picture->fill(colour);
    return picture;
}

inline uint32_t pixelAt(const UIA::Picture& picture, int32_t x, int32_t y) {
    return picture.pixels()[static_cast<size_t>(y) * static_cast<size_t>(picture.width()) + static_cast<size_t>(x)];
}

// Rows of the rectangle, one string per row, joined with line feeds.
inline std::string rowsOf(const UIA::Picture& picture, const Rect& rect) {
    std::string text;
    for (int32_t y = rect.y0; y < rect.y1; ++y) {
        for (int32_t x = rect.x0; x < rect.x1; ++x) {
            const uint32_t pixel = pixelAt(picture, x, y);
            text += pixel == 0xFF000000u ? '#' : pixel == 0xFFFFFFFFu ? '.' : '?';
        }
        text += '\n';
    }
    return text;
}

inline std::string rows(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines)
        (text += line) += '\n';
    return text;
}

inline bool samePixels(const UIA::Picture& a, const UIA::Picture& b) {
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    return std::equal(a.pixels(), a.pixels() + static_cast<size_t>(a.width()) * static_cast<size_t>(a.height()),
                      b.pixels());
}

inline std::unique_ptr<UIA::Picture> copyOf(const UIA::Picture& source) {
    auto copy = std::make_unique<UIA::Picture>();
    copy->setSize(source.width(), source.height());
    UIA::copyPicture(*copy, 0, 0, source, 0);
    return copy;
}

// A Python that has Pillow, which reads the pictures the tests save: Debian's own first (another python3 on the PATH
// may lack the Debian packages); empty when none has it.
inline std::string pythonWithPillow() {
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        const std::string probe = std::string(python) + " -c 'import PIL' >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0)
            return python;
    }
    return {};
}

// Every upload as it came: which operation, the screen, the rectangle (none for the whole picture), whether a
// previous picture came with it, and a copy of the picture.
class RecordingDisplay : public Interfaces::LCDDisplay {
public:
    struct Upload {
        bool direct;
        uint32_t screen;
        std::optional<Rect> rect;
        bool withPrevious;
    };

    uint32_t getDisplayCount() const override { return 2; }
    uint32_t getPixelFormat() const override { return 1; }
    float getContrast(uint32_t) override { return 0.0f; }
    bool setContrast(uint32_t, float) override { return true; }
    uint32_t getBrightness(uint32_t) override { return 0; }
    bool setBrightness(uint32_t, uint32_t) override { return true; }
    bool isInverted(uint32_t) override { return false; }
    bool setInverted(uint32_t, bool) override { return true; }
    bool sendPicture(uint32_t screen, const UIA::Picture&, uint32_t, const Rect* rect) override {
        uploads.push_back({true, screen, rect != nullptr ? std::optional<Rect>(*rect) : std::nullopt, false});
        return true;
    }
    bool sendPictureChanges(uint32_t screen, const UIA::Picture&, const Rect* rect,
                            const UIA::Picture* previous) override {
        uploads.push_back(
            {false, screen, rect != nullptr ? std::optional<Rect>(*rect) : std::nullopt, previous != nullptr});
        return true;
    }
    bool auxiliaryUpload() override { return false; }

    std::vector<Upload> uploads;
};

} // namespace OV::QHL2::ScreenTesting
