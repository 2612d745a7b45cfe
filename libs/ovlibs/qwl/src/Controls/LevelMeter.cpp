// The level meter: its steps towards the target, the split of its rectangle and its painting.

#include "OV/QWL/LevelMeter.h"

#include "OV/QWL/Bar.h"
#include "OV/QWL/Canvas.h"
#include "OV/QWL/ComputedStyle.h"
#include "OV/QWL/LazyPicture.h"
#include "OV/QWL/PanelDrawer.h"
#include "OV/UIA/Picture.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace OV::QWL {

namespace {

// The picture's frame over the area, drawn only inside the part (and the paint's dirty pieces).
void drawFrameIn(PaintContext& context, const Rect& area, const Rect& part, const UIA::Picture& picture,
                 std::int32_t frame) {
    if (part.isEmpty())
        return;
    // The frame is placed by the full area and merely clipped to the piece, so the lit and unlit
    // parts line up as one image.
    context.dirtyPieces(part, [&](const Rect& piece) {
        context.canvas->setClipRect(piece);
        if (picture.fixedFlags() != 0)
            context.canvas->drawPictureStretched(area, picture, frame, std::nullopt, false);
        else
            context.canvas->drawPicture({area.left, area.top}, picture, frame, std::nullopt, false);
        context.canvas->resetClipRect();
    });
}

} // namespace

LevelMeter::LevelMeter() = default;

LevelMeter::~LevelMeter() = default;

GP::InternedString LevelMeter::classSymbol() {
    static const GP::InternedString symbol = GP::InternedString::fromString("LevelMeter");
    return symbol;
}

LevelMeter& LevelMeter::initLevelMeter(std::int32_t meterDirection, std::uint32_t steps, bool hold, float rate,
                                       const char* styleName) {
    direction = meterDirection;
    // At least 1, because split divides by it.
    maximum = std::max<std::uint32_t>(steps, 1);
    peakHold = hold;
    fallRate = rate;
    peakLevel = 0;
    fallStartLevel = 0;
    fallTicks = 0;
    setPaintFunction([](LevelMeter& meter, PaintContext& context) { meter.LevelMeter::paint(context); });
    initStyleName(styleName);
    invalidate();
    return *this;
}

void LevelMeter::onLiveChanged(bool live) {
    // Starts the timer chain; onTimer then rearms itself at the end of each run.
    if (live)
        onTimer();
}

void LevelMeter::onTimer() {
    const std::uint32_t target = std::min(targetLevel, maximum);
    // The peak stays only while holding is on and both the shown level and the peak are at or
    // above a nonzero target. A rise of the meter or a target of 0 therefore ends the hold.
    if (!peakHold || shownLevel < target || peakLevel < target || target == 0)
        peakLevel = target;
    if (shownLevel == target) {
        fallStartLevel = shownLevel;
        fallTicks = 0;
    } else if (fallRate >= 0.01f && shownLevel > target) {
        ++fallTicks;
        // The fall is counted from its starting level, so fractions are not lost between ticks.
        // From level 10 with a fallRate of 4, ticks 1 to 4 show 9 and ticks 5 to 8 show 8. The
        // bound of 0.0 keeps the conversion to unsigned valid.
        const double fallen = std::max(0.0, double(fallStartLevel) - double(fallTicks) / double(fallRate));
        const auto next = std::max(target, static_cast<std::uint32_t>(fallen));
        if (next != shownLevel) {
            shownLevel = next;
            invalidate();
        }
    } else {
        // Rises jump to the target at once, as do falls with a rate below 0.01.
        shownLevel = fallStartLevel = target;
        fallTicks = 0;
        invalidate();
    }
    startTimer(1);
}

LevelMeter::Parts LevelMeter::split(const Rect& r) const {
    const bool vertical = direction == kDirectionTopToBottom || direction == kDirectionBottomToTop;
    const std::int64_t length = vertical ? r.bottom - r.top : r.right - r.left;
    // A peak just one level above the shown one is merged into the lit part instead of getting a
    // marker.
    const std::int64_t shown = peakLevel == shownLevel + 1 ? peakLevel : shownLevel;
    const auto lit = static_cast<std::int32_t>(length * shown / maximum);
    std::int32_t peakFrom = 0;
    std::int32_t peakTo = 0;
    if (peakLevel > shownLevel + 1) {
        peakTo = static_cast<std::int32_t>(length * peakLevel / maximum);
        // The marker is one level thick, but at least one pixel when there are more levels than
        // pixels. With length 100, maximum 20, shown 8 and peak 12, lit is 40 and the marker runs
        // from 55 to 60.
        peakFrom = peakTo - static_cast<std::int32_t>(std::max<std::int64_t>(length / maximum, 1));
    }
    Parts parts;
    switch (direction) {
    case kDirectionTopToBottom:
        parts.lit = {r.left, r.top, r.right, r.top + lit};
        parts.unlit = {r.left, r.top + lit, r.right, r.bottom};
        if (peakTo != 0)
            parts.peak = {r.left, r.top + peakFrom, r.right, r.top + peakTo};
        break;
    case kDirectionBottomToTop:
        // The offsets count from the bottom edge here, so peakTo gives the marker's top and
        // peakFrom its bottom.
        parts.lit = {r.left, r.bottom - lit, r.right, r.bottom};
        parts.unlit = {r.left, r.top, r.right, r.bottom - lit};
        if (peakTo != 0)
            parts.peak = {r.left, r.bottom - peakTo, r.right, r.bottom - peakFrom};
        break;
    case kDirectionRightToLeft:
        parts.lit = {r.right - lit, r.top, r.right, r.bottom};
        parts.unlit = {r.left, r.top, r.right - lit, r.bottom};
        if (peakTo != 0)
            parts.peak = {r.right - peakTo, r.top, r.right - peakFrom, r.bottom};
        break;
    default:
        parts.lit = {r.left, r.top, r.left + lit, r.bottom};
        parts.unlit = {r.left + lit, r.top, r.right, r.bottom};
        if (peakTo != 0)
            parts.peak = {r.left + peakFrom, r.top, r.left + peakTo, r.bottom};
        break;
    }
    return parts;
}

// Paints in layers, each over the one before: background, picture, foreground bar, border. A
// colour counts only if the style has it and it is not 0.
void LevelMeter::paint(PaintContext& context) {
    const Rect whole{0, 0, getSize().width, getSize().height};
    bool found = false;
    const std::uint32_t background = getStyleColor("background-color", 0, &found);
    if (found && background != 0)
        context.fillAndFrame(whole, background, 0);
    PanelDrawer drawer;
    if (const ComputedStyle* style = drawer.refreshStyle(*this); style != nullptr) {
        const LazyPicture* lazy = style->picture();
        const std::shared_ptr<UIA::Picture> picture = lazy != nullptr ? lazy->resolve(context.scale) : nullptr;
        if (picture) {
            const Rect area = style->pictureIncludesMargin() ? whole : innerRectOf(*this);
            const std::int32_t frame = style->animationIndex().value_or(0);
            // A nonzero frame chosen by the style, or a picture with a single frame, is drawn
            // whole and does not follow the level.
            if (frame != 0 || picture->frameCount() < 2) {
                context.drawPicture(area, *picture, frame, false);
            } else {
                // Frame 1 lit, frame 0 unlit, frame 1 again for the peak marker.
                const Parts parts = split(area);
                drawFrameIn(context, area, parts.lit, *picture, 1);
                drawFrameIn(context, area, parts.unlit, *picture, 0);
                drawFrameIn(context, area, parts.peak, *picture, 1);
            }
        }
    }
    const std::uint32_t foreground = getStyleColor("foreground-color", 0, &found);
    if (found && foreground != 0) {
        // Split again, because the picture's area may include the margin while the bar always
        // keeps to the inner rectangle.
        const Parts parts = split(innerRectOf(*this));
        context.fillAndFrame(parts.lit, foreground, 0);
        if (!parts.peak.isEmpty())
            context.fillAndFrame(parts.peak, foreground, 0);
    }
    const std::uint32_t border = getStyleColor("background-border-color", 0, &found);
    if (found && border != 0)
        context.fillAndFrame(whole, 0, border);
}

} // namespace OV::QWL
