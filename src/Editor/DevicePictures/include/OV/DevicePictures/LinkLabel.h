#pragma once

// A label that opens a link: it shows its display text (the link target when none is set) in link colours, shortened
// to fit its width, underlined and with the hand cursor while the pointer is over it, and a press of the first
// button hands the target to the desktop's handler. Targets are fixed texts of the program, never read from files.
// UI thread only.

#include "OV/QWL/Label.h"

#include <functional>
#include <string>

namespace OV {

class LinkLabel : public QWL::Label {
public:
    // Hands a link target to its handler.
    using Opener = std::function<void(const std::string&)>;

    static constexpr std::uint32_t kTextColour = 0xA00000A0;
    static constexpr std::uint32_t kHoverColour = 0xFF0000FF;
    // The cursor shape index of the hand.
    static constexpr std::int32_t kHandCursor = 2;

    // An empty label whose presses go to the desktop.
    LinkLabel();
    ~LinkLabel() override;

    void setLink(const std::string& target) { m_link = target; }
    void setText(const std::string& text);
    const std::string& getLink() const { return m_link; }
    const std::string& getDisplayText() const { return m_displayText; }
    bool isHovered() const { return m_hover; }
    // Where presses send the target; the desktop unless a test gives its own.
    void setOpener(Opener opener) { m_opener = std::move(opener); }

    void onPointer(unsigned code, void* data) override;
    // The shown text: the display text or the target, cut to the width less 20 pixels.
    std::string shownText() const;
    static void paintLink(LinkLabel& label, QWL::PaintContext& context);

private:
    std::string m_link;
    std::string m_displayText;
    bool m_hover = false;
    Opener m_opener;
};

} // namespace OV
