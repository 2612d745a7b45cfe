/*
 * Shows a popup and two kinds of drop: a row dragged within the program and files from outside.
 * dropsPage() lays out the widgets and passes each to a helper that attaches its callbacks. Both
 * drop panels follow the same cycle: a drag over the panel engages it, a drop replaces its lines,
 * and the last callback disengages it. The callbacks refer to their widget by plain reference,
 * which holds because that widget stores them.
 */
#include "DropsPage.h"

#include "DemoBox.h"

#include "OV/QWL/Canvas.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/Popup.h"
#include "OV/UIA/DragDrop.h"
#include "OV/UIA/Font.h"

#include <cstdio>
#include <string>
#include <vector>

namespace OV::QwlDemo {

namespace {

using namespace UIA::DragDropSupport;

// Names the format for both sides: the dragged data and the panel's handler each derive their id
// from it, and the drop matches only while the two agree.
constexpr const char* kRowFormat = "qwldemo.row";
constexpr std::int32_t kLineHeight = 16;
constexpr std::uint32_t kPanelColour = 0xFF2C3440;
constexpr std::uint32_t kEngagedColour = 0xFF3C5A80;
constexpr std::uint32_t kTextColour = 0xFFE8E8EE;
constexpr std::int32_t kAlignLeft = 0x1000;

void print(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The in-process data of a row dragged inside the demo.
struct RowData : UIA::DragDropData {
    explicit RowData(int number) : row(number) { formatId = UIA::formatIdOf(kRowFormat); }
    int row;
};

// A panel that shows lines of text, lit while a drag it takes is over it.
class LinesPanel : public QWL::WidgetTemplate<LinesPanel> {
public:
    static std::shared_ptr<LinesPanel> make(std::vector<std::string> lines) {
        auto panel = std::make_shared<LinesPanel>();
        panel->m_lines = std::move(lines);
        panel->init(nullptr);
        panel->setMinimumSize({0, 0});
        // The panel is passed in at each paint, and the lambda may call the private paintLines()
        // because it is written inside the class.
        panel->setPaintFunction([](LinesPanel& self, QWL::PaintContext& context) { self.paintLines(context); });
        return panel;
    }
    GP::InternedString getTypeName() const override {
        static const GP::InternedString type = GP::InternedString::fromString("LinesPanel");
        return type;
    }
    // Replaces all lines; the old ones are not kept. The repaint has to be asked for, as changing
    // the vector draws nothing.
    void setLines(std::vector<std::string> lines) {
        m_lines = std::move(lines);
        invalidate();
    }
    bool isEngaged() const { return m_engaged; }
    // Besides changing the colour, the flag tells the drop handlers whether the drag has only just
    // arrived.
    void setEngaged(bool engaged) {
        m_engaged = engaged;
        invalidate();
    }

private:
    void paintLines(QWL::PaintContext& context) {
        const QWL::Size size = getSize();
        context.canvas->fillRect({0, 0, size.width, size.height}, m_engaged ? kEngagedColour : kPanelColour);
        UIA::Font* font = getFont();
        // Without a font the panel still shows its background, and so its engaged state.
        if (font == nullptr)
            return;
        // Set at each paint, so the text follows a change of the scale factor.
        font->setScale(getScaleFactor());
        // Lines start at 4, 20, 36 and so on. Nothing here stops at the lower edge, so a panel 40
        // high has room for two whole lines and further ones are still drawn below them.
        std::int32_t top = 4;
        for (const std::string& line : m_lines) {
            context.canvas->drawText(line, {6, top, size.width - 6, top + kLineHeight}, *font, kTextColour, kAlignLeft,
                                     false);
            top += kLineHeight;
        }
    }

    std::vector<std::string> m_lines;
    bool m_engaged = false;
};

// Serves for the page as well as for the row at its top; the direction decides which way the
// children run.
std::shared_ptr<QWL::Bar> makeRow(std::int32_t direction, std::int32_t height) {
    auto bar = std::make_shared<QWL::Bar>();
    bar->initBar(direction, nullptr);
    bar->setMinimumSize({0, 0});
    bar->setSpacing(8);
    bar->setSize({10, height});
    return bar;
}

// Opens a popup below the opener on its click; a press outside the popup closes it again.
void openPopupOnClick(DemoBox& opener) {
    // The box keeps this function, so the reference to it stays good for as long as the function
    // can run. Each click builds a new popup.
    opener.onClick([&opener] {
        auto popup = std::make_shared<QWL::Popup>(true);
        popup->initPopup(nullptr);
        popup->setMinimumSize({0, 0});
        popup->addChild(DemoBox::make("popup-item", 0xFFC08030, {140, 60}), "item");
        popup->closed.connect([] { print("popup closed"); });
        // The local pointer ends with this function; as a child of the box the popup lives on.
        opener.addChild(popup, "popup");
        // The anchor is the opener's whole area in its own coordinates, 0,0 to 100,40 for the box
        // on this page.
        popup->setAnchorRect({0, 0, opener.getSize().width, opener.getSize().height}, QWL::kPopupBelow);
        print("popup open");
    });
}

// A press on the box and a move with the button held drag a row out of it.
void dragRowsFrom(DemoBox& source) {
    // The first callback accepts every point, so a drag may start anywhere on the box.
    source.setDragCallbacks([](const GP::Point&) { return true; },
                            [&source](UIA::MouseEventData*) {
                                QWL::Pane* pane = source.getPane();
                                print("row drag");
                                // Offers both move and copy; the panel that takes rows accepts
                                // only the move. The row is always number 7, hence "row received
                                // 7".
                                UIA::startDataDrag(std::make_shared<RowData>(7), kDropEffectMove | kDropEffectCopy,
                                                   pane != nullptr ? pane->getPlatformWindow() : nullptr, nullptr,
                                                   [] { print("row drag ended"); });
                            });
}

void takeRows(LinesPanel& panel) {
    panel.addInternalDropHandler(std::make_shared<QWL::DETAIL::tInternalDragDropFunction>(
        UIA::formatIdOf(kRowFormat),
        [&panel](UIA::DragDropRequestEventData* request, UIA::DragDropData*) {
            // This callback can run many times during one drag. The flag is still false only on
            // the first run, so the line is printed once each time the drag comes over the panel.
            if (!panel.isEngaged())
                print("row drag over");
            panel.setEngaged(true);
            return QWL::acceptDrag(&panel, request, kDropEffectMove);
        },
        [&panel](UIA::DragDropReceiveEventData*, UIA::DragDropData* data) {
            // The cast relies on the format id: in this program only RowData carries it, and the
            // handler is registered for that id alone.
            const int row = static_cast<RowData*>(data)->row;
            print("row received " + std::to_string(row));
            panel.setLines({"row " + std::to_string(row) + " dropped here"});
        },
        [&panel] { panel.setEngaged(false); }));
}

void takeFiles(LinesPanel& panel) {
    panel.addFileDropHandler(
        [&panel](UIA::DragDropRequestEventData* request) {
            // Tested before the flag is set below; the other way round, the line would never
            // print.
            if (!panel.isEngaged())
                print("files drag over");
            panel.setEngaged(true);
            return QWL::acceptDrag(&panel, request, kDropEffectCopy);
        },
        [&panel](UIA::DragDropReceiveEventData*, const std::vector<std::string>& files) {
            print("files " + std::to_string(files.size()));
            for (const std::string& file : files)
                print("file " + file);
            // The panel shows the same paths that were printed, one to a line, in place of its
            // hint.
            panel.setLines(files);
            return true;
        },
        [&panel] { panel.setEngaged(false); });
}

} // namespace

std::shared_ptr<QWL::Bar> dropsPage() {
    auto page = makeRow(QWL::kDirectionTopToBottom, 10);
    page->setMargin(8, 8, 8, 8);
    auto top = makeRow(QWL::kDirectionLeftToRight, 40);
    page->addChild(top, "top");

    // addChild() returns the added widget, which is then given its behaviour while already in the
    // tree.
    auto opener = top->addChild(DemoBox::make("opener", 0xFF6040A0, {100, 40}), "opener");
    openPopupOnClick(*opener);
    auto source = top->addChild(DemoBox::make("row", 0xFF30A060, {100, 40}), "row");
    dragRowsFrom(*source);
    auto rows = top->addChild(LinesPanel::make({"drop the row here"}), "rows");
    rows->setSize({10, 40});
    // The two boxes keep their width of 100, and the panel takes what is left of the row.
    top->setFlexChild(rows);
    takeRows(*rows);

    auto files = page->addChild(LinesPanel::make({"drop files here"}), "files");
    // Likewise the file panel gets the height that the top row leaves over.
    page->setFlexChild(files);
    takeFiles(*files);
    return page;
}

} // namespace OV::QwlDemo
