#pragma once

// A level meter: a bar of its shown level out of a number of steps, lit from the edge its direction names, with an
// optional peak marker that holds the highest recent level and an optional fall animation. The owner writes the
// target level; the meter follows it on its own widget timer, one step per tick of its pane. Colours and picture
// come from the style: "background-color" under everything, then "image" (with two frames or more and no
// "animation-index": frame 1 over the lit part and the peak, frame 0 over the rest; else the frame it names),
// "foreground-color" for the lit part and the peak, "background-border-color" round it.

#include "OV/QWL/Widget.h"

#include <cstdint>

namespace OV::QWL {

class LevelMeter : public WidgetTemplate<LevelMeter> {
public:
    LevelMeter();
    ~LevelMeter() override;

    static GP::InternedString classSymbol();
    GP::InternedString getTypeName() const override { return classSymbol(); }

    // Direction (1, 16, 256 or 4096 as for bars), steps (0 becomes 1), peak hold, fall rate (ticks per step; 0
    // follows a new target at once) and style name; peak, fall start and fall ticks start at 0.
    LevelMeter& initLevelMeter(std::int32_t direction, std::uint32_t steps, bool peakHold, float fallRate,
                               const char* styleName);

    // One step towards the target level, then the timer again.
    void onTimer() override;
    // Joining a live tree starts the ticking.
    void onLiveChanged(bool live) override;
    void paint(PaintContext& context) override;

    // The rectangle's lit part, unlit part and peak marker (empty when no peak is shown).
    struct Parts {
        Rect lit;
        Rect unlit;
        Rect peak;
    };
    Parts split(const Rect& rectangle) const;

    std::int32_t direction = 1;
    bool peakHold = false;
    float fallRate = 0.0f;
    std::uint32_t maximum = 1;
    std::uint32_t targetLevel = 0;
    std::uint32_t shownLevel = 0;
    std::uint32_t fallStartLevel = 0;
    std::uint32_t peakLevel = 0;
    std::uint32_t fallTicks = 0;
};

} // namespace OV::QWL
