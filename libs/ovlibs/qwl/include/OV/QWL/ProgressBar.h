#pragma once

// A progress indicator: in determinate mode (mode 0) the label "indicator" covers value / total of the bar's inner
// length, from the left or, upright, from the bottom; in any other mode it is a marquee of the style's size that
// each setValue moves by two pixels, turning at both ends. A total below 1 shows an empty indicator. UI thread only.

#include "OV/QWL/PanelDrawer.h"
#include "OV/QWL/Widget.h"

#include <cstdint>
#include <memory>

namespace OV::QWL {

class Label;

inline constexpr std::int32_t kProgressDeterminate = 0;
inline constexpr std::int32_t kProgressMarquee = 1;

class ProgressBar : public WidgetTemplate<ProgressBar> {
public:
    ProgressBar();
    ~ProgressBar() override;

    static GP::InternedString classSymbol();
    GP::InternedString getTypeName() const override { return classSymbol(); }
    void layoutChildren() override { layoutIndicator(); }
    void applyStyle() override;

    // The builder: the mode, the orientation, the total (determinate mode), the panel paint function and the style
    // name of the bar and its indicator.
    ProgressBar& initProgressBar(bool horizontal, std::int32_t total, std::int32_t mode, const char* styleName);
    // Determinate: the value held to 0 .. total. Marquee: the argument is ignored and the marquee moves on.
    void setValue(std::int32_t value);
    void layoutIndicator();

    std::int32_t getTotal() const { return m_total; }
    std::int32_t getValue() const { return m_value; }
    std::int32_t getMode() const { return m_mode; }
    bool isHorizontal() const { return m_horizontal; }
    std::int32_t getMarqueeOffset() const { return m_marqueeOffset; }
    bool isMarqueeForward() const { return m_marqueeForward; }
    Label& getIndicator() const { return *m_indicator; }

private:
    bool isDeterminate() const { return m_mode == kProgressDeterminate; }

    std::int32_t m_total = 1000;
    std::int32_t m_value = 0;
    std::int32_t m_marqueeOffset = 0;
    bool m_marqueeForward = true;
    bool m_horizontal = true;
    std::int32_t m_mode = kProgressDeterminate;
    std::shared_ptr<Label> m_indicator;
    PanelDrawer m_drawer;
};

} // namespace OV::QWL
