// Every family's picture as the editor shows it (under its panel id, with every family's sheet, all labels shown),
// each of its sections, drawn at scales 1 and 2 on the headless pane. For every control widget of the shown
// section: something other than the plate is drawn round it outside the labels (its face); its label lies inside
// its parents, inside the plate and clear of every other label, and its text fits the label; every text of the
// picture fits its box at both scales. No menu of the picture lies over part of a screen (a menu shown on a screen
// lies wholly inside it). The picture and its main panel keep the sizes the family's geometry fixes, and the scale-2
// picture reduced by half is the scale-1 picture within a small tolerance.
//
// A family whose picture still shows a fault of a kind names that kind in its known faults: the test then tolerates
// it, and fails once the fault is gone so that the list only shrinks.

#include "PictureTestSupport.h"

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/DevicePictures/DeckPicture.h"
#include "OV/DevicePictures/FamilyPictures.h"
#include "OV/DevicePictures/PageSetStates.h"
#include "OV/DevicePictures/SectionPictures.h"
#include "OV/Editor/BrakkaControllers.h"
#include "OV/Editor/DevicePictureMakers.h"
#include "OV/Editor/Model.h"
#include "OV/Editor/PlenaraDirixControllers.h"
#include "OV/Editor/SpindraDirixControllers.h"
#include "OV/QWL/BackgroundDrawingCanvas.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/Switcher.h"
#include "OV/TestSupport/ControlTestSupport.h"
#include "OV/TestSupport/StyleTestSupport.h"
#include "OV/UIA/Font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace OV {
namespace FamilyGeometryTesting {
namespace {

// Every family's sheet, as the editor's main sheet and ovpicture's take them in.
constexpr char kSheets[] = R"(
@import url("PlenaraDirix.txt");
@import url("Brakka.txt");
@import url("BrakkaRove.txt");
@import url("BrakkaMK3.txt");
@import url("BrakkaQuill.txt");
@import url("BrakkaQuillMK3.txt");
@import url("BrakkaPlus.txt");
@import url("BrakkaStudio.txt");
@import url("SpindraDirixD2.txt");
@import url("SpindraDirixF1.txt");
@import url("SpindraDirixX1.txt");
@import url("SpindraDirixX1MK2.txt");
@import url("SpindraDirixS2.txt");
@import url("SpindraDirixS2MK2.txt");
@import url("SpindraDirixS4.txt");
@import url("SpindraDirixS4MK2.txt");
@import url("SpindraDirixS5.txt");
@import url("SpindraDirixS8.txt");
@import url("SpindraDirixZ1.txt");
@import url("SpindraDirixZ2.txt");
)";

// A width and height the family's geometry fixes; -1 where it leaves one free.
struct Extent {
    std::int32_t width = -1;
    std::int32_t height = -1;
};

// The kinds of fault the test tells apart.
enum class Fault { Face, LabelCut, LabelOffPlate, LabelOverlap, MenuOnScreenEdge, TextCut, Size, Scale };

const char* nameOf(Fault fault) {
    switch (fault) {
    case Fault::Face:
        return "no face drawn";
    case Fault::LabelCut:
        return "label cut by its parents";
    case Fault::LabelOffPlate:
        return "label outside the plate";
    case Fault::LabelOverlap:
        return "labels overlap";
    case Fault::MenuOnScreenEdge:
        return "menu over part of a screen";
    case Fault::TextCut:
        return "text cut";
    case Fault::Size:
        return "size";
    case Fault::Scale:
        return "scale 2 is not scale 1 doubled";
    }
    return "?";
}

struct FamilyCase {
    const char* family;
    std::function<std::unique_ptr<IController>()> make;
    Extent root;
    Extent mainPanel;
    // The faults the picture still shows.
    std::set<Fault> known = {};
    // The root's height in the last section where it differs from the others.
    std::int32_t lastSectionRootHeight = -1;
    // Pairs of labels that the family's own geometry lays a few pixels over each other (their places and widths
    // are the family's, and a neighbour's frame covers the edge of the other's); every other overlap is a fault.
    std::vector<std::pair<std::string, std::string>> ownOverlaps = {};
};

// The labels of a row, each overlapping the next.
std::vector<std::pair<std::string, std::string>> neighbours(std::initializer_list<const char*> row) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (auto at = row.begin(); at != row.end() && std::next(at) != row.end(); ++at)
        pairs.emplace_back(*at, *std::next(at));
    return pairs;
}

std::vector<std::pair<std::string, std::string>>
joined(std::initializer_list<std::vector<std::pair<std::string, std::string>>> parts) {
    std::vector<std::pair<std::string, std::string>> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

void PrintTo(const FamilyCase& c, std::ostream* out) {
    *out << c.family;
}

template <class Controller> std::function<std::unique_ptr<IController>()> unit() {
    return [] { return std::make_unique<Controller>(); };
}
template <class Controller> std::function<std::unique_ptr<IController>()> firstUnit() {
    return [] { return std::make_unique<Controller>(0u); };
}

// How far round a control's widget and label its face may lie, in logical pixels.
constexpr std::int32_t kFaceReach = 12;
// Pixels of a face at scale 1 at least.
constexpr std::int32_t kLeastFacePixels = 12;
// A pixel is the plate's when no channel differs from the plate's colour by more than this, or when it lies on the
// body's shading, from the body colour at the foot to its lighter top (docs/look.md), give or take as much.
constexpr int kPlateTolerance = 4;
constexpr std::uint32_t kBodyFoot = 0x2b2e33;
constexpr std::uint32_t kBodyTop = 0x33373d;
// A pixel of the halved scale-2 picture differs when a channel differs by more than this; at most kScaleShare of
// the pixels may differ.
constexpr int kScaleTolerance = 48;
constexpr double kScaleShare = 0.03;

int channel(std::uint32_t colour, int shift) {
    return int((colour >> shift) & 0xFF);
}

int colourDistance(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (const int shift : {0, 8, 16})
        most = std::max(most, std::abs(channel(a, shift) - channel(b, shift)));
    return most;
}

bool isPlate(std::uint32_t pixel, std::uint32_t plate) {
    if (colourDistance(pixel, plate) <= kPlateTolerance)
        return true;
    for (const int shift : {0, 8, 16}) {
        const int low = std::min(channel(kBodyFoot, shift), channel(kBodyTop, shift)) - kPlateTolerance;
        const int high = std::max(channel(kBodyFoot, shift), channel(kBodyTop, shift)) + kPlateTolerance;
        if (channel(pixel, shift) < low || channel(pixel, shift) > high)
            return false;
    }
    return true;
}

QWL::Rect intersect(const QWL::Rect& a, const QWL::Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}
bool isEmpty(const QWL::Rect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}
bool contains(const QWL::Rect& outer, const QWL::Rect& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}
std::string describe(const QWL::Rect& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right - r.left) +
           " x " + std::to_string(r.bottom - r.top) + ")";
}

// Whether the widget and every parent up to the root are shown.
bool isShown(const QWL::Widget& widget) {
    for (const QWL::Widget* at = &widget; at != nullptr; at = at->getParent())
        if (!at->isActive() || !at->isVisible())
            return false;
    return true;
}

const QWL::Widget* findById(const QWL::Widget& root, std::string_view id) {
    if (root.getId().view() == id)
        return &root;
    for (const auto& child : root.getChildren())
        if (const QWL::Widget* found = findById(*child, id))
            return found;
    return nullptr;
}

bool isBelow(const QWL::Widget& widget, const QWL::Widget& ancestor) {
    for (const QWL::Widget* at = widget.getParent(); at != nullptr; at = at->getParent())
        if (at == &ancestor)
            return true;
    return false;
}

// The text a widget paints along its width, or null.
const std::string* paintedText(const QWL::Widget& widget) {
    if (const auto* label = dynamic_cast<const QWL::Label*>(&widget); label != nullptr && label->verticalText == 0)
        return &label->getText();
    if (const auto* button = dynamic_cast<const QWL::Button*>(&widget); button != nullptr && button->verticalText == 0)
        return &button->getText();
    if (const auto* switcher = dynamic_cast<const QWL::Switcher*>(&widget))
        return &switcher->getText();
    return nullptr;
}

void forEachShown(QWL::Widget& widget, const std::function<void(QWL::Widget&)>& visit) {
    if (!widget.isActive() || !widget.isVisible())
        return;
    visit(widget);
    for (const auto& child : widget.getChildren())
        forEachShown(*child, visit);
}

// One drawing of one section at one scale.
struct Drawing {
    std::int32_t scale = 1;
    std::unique_ptr<UIA::Picture> picture = std::make_unique<UIA::Picture>();
};

class Faults {
public:
    void add(Fault fault, const std::string& where) { m_found[fault].push_back(where); }
    const std::map<Fault, std::vector<std::string>>& found() const { return m_found; }

private:
    std::map<Fault, std::vector<std::string>> m_found;
};

// The picture of one family, held on a pane of its own size.
class ShownPicture {
public:
    explicit ShownPicture(const FamilyCase& c) : m_controller(c.make()) {
        registerFamilyPictures(m_makers);
        m_controller->setPictureMakers(&m_makers);
        m_picture = m_controller->createWidget();
    }
    ~ShownPicture() {
        m_pane.setRootWidget(nullptr, m_controller->getPanelName());
        m_picture.reset();
    }

    ControllerWidget* picture() const { return m_picture.get(); }
    Model& model() const { return *m_controller->getModel(); }

    void show(std::uint32_t section) {
        if (auto* decks = dynamic_cast<DeckPicture*>(m_picture.get()))
            decks->selectSection(section, true, true);
        else if (auto* sections = dynamic_cast<IGuiMultipleSectionSupport*>(m_picture.get()))
            sections->selectSection(section, true, true, false);
        else
            model().setCurrentSection(section);
        if (!m_shown) {
            showPageSetStates(*m_picture, model());
            m_pane.setSize(2000, 2000);
            m_pane.setRootWidget(m_picture, m_controller->getPanelName());
            m_shown = true;
        }
        if (m_picture->supportsShowAllLabels())
            m_picture->showAllLabels(true);
        m_pane.updateLayoutOnly();
        const QWL::Size natural = m_picture->getMinimumSize();
        const QWL::Margins& outer = m_picture->getOuterMargin();
        m_pane.setSize(natural.width + outer.left + outer.right, natural.height + outer.top + outer.bottom);
        GP::Region dirty;
        m_pane.update(dirty);
    }

    Drawing draw(std::int32_t scale) {
        QWL::BackgroundDrawingCanvas canvas;
        canvas.setScale(float(scale));
        canvas.resize({m_pane.getSize().width, m_pane.getSize().height});
        canvas.fill(0xFF000000);
        QWL::Testing::updateAndPaint(m_pane, canvas);
        Drawing drawing;
        drawing.scale = scale;
        drawing.picture->setSize(canvas.getPicture().width(), canvas.getPicture().height(), true);
        std::copy_n(canvas.getPicture().pixels(),
                    std::size_t(canvas.getPicture().width()) * std::size_t(canvas.getPicture().height()),
                    drawing.picture->pixels());
        return drawing;
    }

private:
    DevicePictureMakers m_makers;
    std::unique_ptr<IController> m_controller;
    std::shared_ptr<ControllerWidget> m_picture;
    QWL::Pane m_pane;
    bool m_shown = false;
};

// The control widgets of the section, once each, with their names.
std::vector<std::pair<std::string, AssignableWidgetBase*>> controlsOf(ControllerWidget& picture,
                                                                      std::uint32_t section) {
    std::vector<std::pair<std::string, AssignableWidgetBase*>> controls;
    std::set<AssignableWidgetBase*> seen;
    for (auto& [group, widgets] : picture.widgetMap[section])
        for (auto& [name, widget] : widgets)
            if (widget != nullptr && seen.insert(widget.get()).second && isShown(*widget))
                controls.emplace_back(name, widget.get());
    return controls;
}

// The label a user sees of the control: its shown view, or null when the label is hidden.
const QWL::Widget* shownLabel(const AssignableWidgetBase& control) {
    const auto label = control.getLabelEditor();
    if (label == nullptr || !isShown(*label))
        return nullptr;
    const QWL::Widget& view = label->getButton();
    if (!isShown(view) || label->getButton().getText().empty())
        return nullptr;
    return &view;
}

std::uint32_t pixelAt(const UIA::Picture& picture, std::int32_t x, std::int32_t y) {
    return picture.pixels()[std::size_t(y) * std::size_t(picture.width()) + std::size_t(x)];
}

// The colours round the device: the picture's surround (docs/look.md's window colour) and the canvas's black where
// nothing is drawn.
constexpr std::uint32_t kSurround = 0x1b1d21;
constexpr std::uint32_t kUndrawn = 0x000000;
// The fill of the device screens (docs/look.md).
constexpr std::uint32_t kScreen = 0x0e1012;
constexpr int kSurroundTolerance = 2;

// Whether the label hangs off the device's outline: a quarter or more of the pixels just round it (one logical
// pixel out) show the surround instead of the plate.
bool isOffTheDevice(const Drawing& drawing, const QWL::Rect& label) {
    const std::int32_t s = drawing.scale;
    const QWL::Rect inner{label.left * s, label.top * s, label.right * s, label.bottom * s};
    const QWL::Rect outer{inner.left - s, inner.top - s, inner.right + s, inner.bottom + s};
    std::int32_t ring = 0;
    std::int32_t surround = 0;
    for (std::int32_t y = std::max(outer.top, 0); y < std::min(outer.bottom, drawing.picture->height()); ++y)
        for (std::int32_t x = std::max(outer.left, 0); x < std::min(outer.right, drawing.picture->width()); ++x) {
            if (x >= inner.left && x < inner.right && y >= inner.top && y < inner.bottom)
                continue;
            ++ring;
            const std::uint32_t pixel = pixelAt(*drawing.picture, x, y) & 0xFFFFFF;
            if (colourDistance(pixel, kSurround) <= kSurroundTolerance ||
                colourDistance(pixel, kUndrawn) <= kSurroundTolerance)
                ++surround;
        }
    return ring > 0 && 4 * surround >= ring;
}

// The most frequent colour of the rectangle (logical units): the plate's.
std::uint32_t plateColour(const Drawing& drawing, const QWL::Rect& rect) {
    std::map<std::uint32_t, int> counts;
    const std::int32_t s = drawing.scale;
    for (std::int32_t y = rect.top * s; y < std::min(rect.bottom * s, drawing.picture->height()); y += 2)
        for (std::int32_t x = rect.left * s; x < std::min(rect.right * s, drawing.picture->width()); x += 2)
            ++counts[pixelAt(*drawing.picture, x, y) & 0xFFFFFF];
    std::uint32_t most = 0;
    int mostCount = 0;
    for (const auto& [colour, count] : counts)
        if (count > mostCount) {
            most = colour;
            mostCount = count;
        }
    return most;
}

class FamilyPictureGeometry : public ::testing::TestWithParam<FamilyCase> {
protected:
    FamilyPictureGeometry() { EXPECT_TRUE(library.mainSheet().loadText(kSheets)); }

    void checkSizes(const FamilyCase& c, ShownPicture& shown, std::uint32_t section, std::uint32_t sections,
                    Faults& faults) {
        const QWL::Size root = shown.picture()->getSize();
        Extent expectedRoot = c.root;
        if (c.lastSectionRootHeight >= 0 && section + 1 == sections)
            expectedRoot.height = c.lastSectionRootHeight;
        const auto compare = [&](const char* what, const QWL::Size& size, const Extent& expected) {
            if ((expected.width >= 0 && size.width != expected.width) ||
                (expected.height >= 0 && size.height != expected.height))
                faults.add(Fault::Size, std::string(what) + " " + std::to_string(size.width) + " x " +
                                            std::to_string(size.height) + ", expected " +
                                            std::to_string(expected.width) + " x " + std::to_string(expected.height));
        };
        compare("picture", root, expectedRoot);
        if (c.mainPanel.width >= 0 || c.mainPanel.height >= 0) {
            const QWL::Widget* main = findById(*shown.picture(), "MainPanel");
            if (main == nullptr)
                faults.add(Fault::Size, "no main panel");
            else
                compare("main panel", main->getSize(), c.mainPanel);
        }
    }

    void checkControls(const FamilyCase& c, ShownPicture& shown, std::uint32_t section, const Drawing& drawing,
                       Faults& faults, std::set<std::pair<std::string, std::string>>& ownOverlapsSeen) {
        ControllerWidget& picture = *shown.picture();
        const QWL::Rect whole = picture.getAbsoluteRect();
        const QWL::Widget* main = findById(picture, "MainPanel");
        const auto controls = controlsOf(picture, section);
        const std::string at = "section " + std::to_string(section) + " at scale " + std::to_string(drawing.scale);
        // The labels a user sees, each cut to what its parents show.
        std::vector<std::pair<std::string, QWL::Rect>> labels;
        for (const auto& [name, control] : controls)
            if (const QWL::Widget* label = shownLabel(*control))
                labels.emplace_back(name, intersect(label->getAbsoluteRect(), label->getClipRect()));
        const std::uint32_t plate =
            plateColour(drawing, main != nullptr ? intersect(main->getAbsoluteRect(), whole) : whole);
        const std::int32_t s = drawing.scale;
        for (const auto& [name, control] : controls) {
            const QWL::Widget* label = shownLabel(*control);
            const QWL::Rect widgetRect = control->getAbsoluteRect();
            // The face: pixels other than the plate's round the control, outside every label.
            QWL::Rect reach = widgetRect;
            if (label != nullptr) {
                const QWL::Rect l = label->getAbsoluteRect();
                reach = {std::min(reach.left, l.left), std::min(reach.top, l.top), std::max(reach.right, l.right),
                         std::max(reach.bottom, l.bottom)};
            }
            reach = intersect(
                {reach.left - kFaceReach, reach.top - kFaceReach, reach.right + kFaceReach, reach.bottom + kFaceReach},
                whole);
            std::int32_t facePixels = 0;
            for (std::int32_t y = reach.top * s; y < reach.bottom * s && y < drawing.picture->height(); ++y)
                for (std::int32_t x = reach.left * s; x < reach.right * s && x < drawing.picture->width(); ++x) {
                    const bool onLabel = std::any_of(labels.begin(), labels.end(), [&](const auto& shownLabel) {
                        const QWL::Rect& r = shownLabel.second;
                        return x >= r.left * s && x < r.right * s && y >= r.top * s && y < r.bottom * s;
                    });
                    if (!onLabel && !isPlate(pixelAt(*drawing.picture, x, y), plate))
                        ++facePixels;
                }
            if (facePixels < kLeastFacePixels * s * s)
                faults.add(Fault::Face, name + " " + describe(widgetRect) + " " + at + " (" +
                                            std::to_string(facePixels) + " pixels)");
            if (label == nullptr)
                continue;
            const QWL::Rect labelRect = label->getAbsoluteRect();
            if (!contains(label->getClipRect(), labelRect))
                faults.add(Fault::LabelCut,
                           name + " " + describe(labelRect) + " shown " + describe(label->getClipRect()) + " " + at);
            QWL::Rect plateRect = whole;
            if (main != nullptr && isBelow(*label, *main))
                plateRect = intersect(plateRect, main->getAbsoluteRect());
            if (!contains(plateRect, labelRect))
                faults.add(Fault::LabelOffPlate, name + " " + describe(labelRect) + " " + at);
            else if (isOffTheDevice(drawing, labelRect))
                faults.add(Fault::LabelOffPlate,
                           name + " " + describe(labelRect) + " outside the device's outline " + at);
            // The label's text: its line inside what the label shows.
            const auto& view = static_cast<const QWL::Button&>(*label);
            if (UIA::Font* font = view.getFont()) {
                font->setScale(float(s));
                const QWL::Margins& margin = view.getMargin();
                const QWL::Rect visible = intersect(labelRect, label->getClipRect());
                const std::int32_t lineHeight = (font->lineHeight() + s - 1) / s;
                const std::int32_t middle = (labelRect.top + margin.top + labelRect.bottom - margin.bottom) / 2;
                const bool fitsDown =
                    middle - lineHeight / 2 >= visible.top - 1 && middle + (lineHeight + 1) / 2 <= visible.bottom + 1;
                const bool fitsAcross = font->measureLines(view.getText()) <=
                                        (labelRect.right - labelRect.left - margin.left - margin.right) * s;
                font->setScale(1.0f);
                if (!fitsDown || !fitsAcross)
                    faults.add(Fault::TextCut, name + " \"" + view.getText() + "\" in " + describe(visible) + " " + at);
            }
        }
        for (std::size_t i = 0; i < labels.size(); ++i)
            for (std::size_t j = i + 1; j < labels.size(); ++j) {
                if (isEmpty(intersect(labels[i].second, labels[j].second)))
                    continue;
                const auto own = std::find_if(c.ownOverlaps.begin(), c.ownOverlaps.end(), [&](const auto& pair) {
                    return (pair.first == labels[i].first && pair.second == labels[j].first) ||
                           (pair.first == labels[j].first && pair.second == labels[i].first);
                });
                if (own != c.ownOverlaps.end())
                    ownOverlapsSeen.insert(*own);
                else
                    faults.add(Fault::LabelOverlap, labels[i].first + " " + describe(labels[i].second) + " and " +
                                                        labels[j].first + " " + describe(labels[j].second) + " " + at);
            }
    }

    // Every text of the picture fits its box at the scale; a text without a colour is not painted (a face that keeps
    // its control's name, as the S2's and S4's headphone and microphone knobs do).
    void checkTexts(ShownPicture& shown, std::uint32_t section, std::int32_t scale, Faults& faults) {
        forEachShown(*shown.picture(), [&](QWL::Widget& widget) {
            const std::string* text = paintedText(widget);
            if (text == nullptr || text->empty() || widget.getStyleColor("foreground-color", 0xFFFFFFFF) == 0)
                return;
            UIA::Font* font = widget.getFont();
            if (font == nullptr)
                return;
            font->setScale(float(scale));
            const QWL::Margins& margin = widget.getMargin();
            const std::int32_t box = (widget.getSize().width - margin.left - margin.right) * scale;
            const std::int32_t width = font->measureLines(*text);
            font->setScale(1.0f);
            if (width > box)
                faults.add(Fault::TextCut, std::string(widget.getId().view()) + " \"" + *text + "\" " +
                                               std::to_string(width) + " in " + std::to_string(box) + " section " +
                                               std::to_string(section) + " at scale " + std::to_string(scale));
        });
    }

    // No menu of the shown section lies over part of a device screen (docs/look.md's screen colour): drawn without
    // the menus, the picture under each shows the screen's fill under none of it, or, for a menu shown on a screen,
    // under all of it.
    static void checkMenus(ShownPicture& shown, std::uint32_t section, Faults& faults) {
        std::vector<std::pair<QWL::ButtonMenu*, QWL::Rect>> menus;
        forEachShown(*shown.picture(), [&](QWL::Widget& widget) {
            if (auto* menu = dynamic_cast<QWL::ButtonMenu*>(&widget))
                menus.emplace_back(menu, intersect(menu->getAbsoluteRect(), menu->getClipRect()));
        });
        if (menus.empty())
            return;
        for (const auto& [menu, rect] : menus)
            menu->setVisible(false);
        const Drawing bare = shown.draw(1);
        for (const auto& [menu, rect] : menus)
            menu->setVisible(true);
        for (const auto& [menu, rect] : menus) {
            std::int32_t pixels = 0;
            std::int32_t onScreen = 0;
            for (std::int32_t y = std::max(rect.top, 0); y < std::min(rect.bottom, bare.picture->height()); ++y)
                for (std::int32_t x = std::max(rect.left, 0); x < std::min(rect.right, bare.picture->width()); ++x) {
                    ++pixels;
                    if (colourDistance(pixelAt(*bare.picture, x, y), kScreen) <= kPlateTolerance)
                        ++onScreen;
                }
            if (onScreen > 0 && onScreen < pixels)
                faults.add(Fault::MenuOnScreenEdge, std::string(menu->getId().view()) + " " + describe(rect) +
                                                        " section " + std::to_string(section) + ": " +
                                                        std::to_string(onScreen) + " of its " + std::to_string(pixels) +
                                                        " pixels lie on a screen");
        }
    }

    // The scale-2 drawing reduced by half against the scale-1 one.
    static void checkScale(const Drawing& one, const Drawing& two, std::uint32_t section, Faults& faults) {
        if (two.picture->width() != 2 * one.picture->width() || two.picture->height() != 2 * one.picture->height()) {
            faults.add(Fault::Scale,
                       "section " + std::to_string(section) + ": " + std::to_string(two.picture->width()) + " x " +
                           std::to_string(two.picture->height()) + " against " + std::to_string(one.picture->width()) +
                           " x " + std::to_string(one.picture->height()));
            return;
        }
        std::int64_t differing = 0;
        for (std::int32_t y = 0; y < one.picture->height(); ++y)
            for (std::int32_t x = 0; x < one.picture->width(); ++x) {
                std::uint32_t halved = 0;
                for (const int shift : {0, 8, 16}) {
                    int sum = 0;
                    for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}})
                        sum += channel(pixelAt(*two.picture, 2 * x + dx, 2 * y + dy), shift);
                    halved |= std::uint32_t((sum + 2) / 4) << shift;
                }
                if (colourDistance(halved, pixelAt(*one.picture, x, y)) > kScaleTolerance)
                    ++differing;
            }
        const double share = double(differing) / double(one.picture->width() * one.picture->height());
        if (share > kScaleShare)
            faults.add(Fault::Scale, "section " + std::to_string(section) + ": " +
                                         std::to_string(int(share * 1000) / 10.0) + "% of the pixels differ");
    }

    QWL::Testing::LibraryScope library;
};

TEST_P(FamilyPictureGeometry, EveryControlShowsItsFaceAndItsLabelWholeAtBothScales) {
    const FamilyCase& c = GetParam();
    ShownPicture shown(c);
    ASSERT_NE(shown.picture(), nullptr) << "the family has a picture of its own";
    Faults faults;
    std::set<std::pair<std::string, std::string>> ownOverlapsSeen;
    const std::uint32_t sections = std::max<std::uint32_t>(1, shown.model().getSectionCount());
    std::size_t checkedControls = 0;
    for (std::uint32_t section = 0; section < sections; ++section) {
        shown.show(section);
        checkSizes(c, shown, section, sections, faults);
        const Drawing one = shown.draw(1);
        const Drawing two = shown.draw(2);
        for (const Drawing* drawing : {&one, &two}) {
            checkControls(c, shown, section, *drawing, faults, ownOverlapsSeen);
            checkTexts(shown, section, drawing->scale, faults);
        }
        checkScale(one, two, section, faults);
        checkMenus(shown, section, faults);
        checkedControls += controlsOf(*shown.picture(), section).size();
    }
    EXPECT_GT(checkedControls, 0u) << "the picture shows controls";
    for (const auto& [fault, where] : faults.found()) {
        if (c.known.contains(fault))
            continue;
        std::ostringstream list;
        for (std::size_t i = 0; i < where.size() && i < 25; ++i)
            list << "\n  " << where[i];
        if (where.size() > 25)
            list << "\n  ... " << where.size() - 25 << " more";
        ADD_FAILURE() << c.family << ": " << nameOf(fault) << " (" << where.size() << ")" << list.str();
    }
    for (const auto& pair : c.ownOverlaps)
        EXPECT_TRUE(ownOverlapsSeen.contains(pair))
            << c.family << ": " << pair.first << " and " << pair.second << " no longer overlap; take them off the list";
    for (const Fault fault : c.known)
        EXPECT_TRUE(faults.found().contains(fault))
            << c.family << ": \"" << nameOf(fault) << "\" is mended; take it off the family's known faults";
}

using enum Fault;

INSTANTIATE_TEST_SUITE_P(
    Families, FamilyPictureGeometry,
    ::testing::Values(
        FamilyCase{"Brakka Controller", unit<BrakkaController>(), {641, 575}, {}},
        FamilyCase{"Brakka Controller MK2", unit<BrakkaMK2Controller>(), {-1, 575}, {}},
        FamilyCase{"Brakka Controller MK3", unit<BrakkaMK3StandardController>(), {653, 598}, {850, 780}},
        FamilyCase{"Brakka Plus", unit<BrakkaMK3PlusController>(), {653, 598}, {850, 780}},
        // The Studio's 58-wide labels of the knob-page buttons, the knobs and the left columns lie 56 and 57 apart,
        // the footswitches' 57.
        FamilyCase{"Brakka Studio",
                   unit<BrakkaStudioController>(),
                   {895, 721},
                   {895, 721},
                   {},
                   -1,
                   joined({neighbours({"Button1", "Button2", "Button3", "Button4", "Button5", "Button6", "Button7",
                                       "Button8"}),
                           neighbours({"EncoderKnob1", "EncoderKnob2", "EncoderKnob3", "EncoderKnob4", "EncoderKnob5",
                                       "EncoderKnob6", "EncoderKnob7", "EncoderKnob8"}),
                           {{"ButtonChannel", "ButtonPlugin"},
                            {"ButtonArrange", "ButtonMix"},
                            {"ButtonBrowse", "ButtonSampling"},
                            {"ButtonAll", "ButtonAutowrite"},
                            {"FSw2", "FSw1"}}})},
        FamilyCase{"Brakka Rove", firstUnit<BrakkaRoveController>(), {920, 770}, {920, 770}},
        FamilyCase{"Brakka Quill", unit<BrakkaQuillController>(), {641, -1}, {620, -1}},
        FamilyCase{"Brakka Quill MK2", unit<BrakkaQuillMK2Controller>(), {641, -1}, {620, -1}},
        FamilyCase{"Brakka Quill MK3", unit<BrakkaQuillMK3Controller>(), {653, -1}, {850, 440}},
        FamilyCase{"Plenara Dirix S", firstUnit<PlenaraDirixController>(), {-1, 723}, {}},
        FamilyCase{"Spindra Dirix D2", firstUnit<SpindraDirixD2Controller>(), {1045, 743}, {415, 800}},
        FamilyCase{"Spindra Dirix F1", firstUnit<SpindraDirixF1Controller>(), {477, 573}, {}},
        FamilyCase{"Spindra Dirix X1", firstUnit<SpindraDirixX1Controller>(), {}, {}},
        FamilyCase{"Spindra Dirix X1 MK2",
                   firstUnit<SpindraDirixX1MK2Controller>(),
                   {-1, 799},
                   // The sheet's main panel is 800 wide, over the 327 it is built with.
                   {800, 799},
                   {},
                   -1,
                   // The X1 MK2's 58-wide labels of each deck's two columns lie 57 apart; the loop encoder's and the
                   // load button's meet by a pixel.
                   {{"ButtonFxonLeft", "PotiDrywetkLeft"},
                    {"ButtonFx1bLeft", "PotiFx1kLeft"},
                    {"ButtonFx2bLeft", "PotiFx2kLeft"},
                    {"ButtonFx3bLeft", "PotiFx3kLeft"},
                    {"PotiDrywetkRight", "ButtonFxonRight"},
                    {"PotiFx1kRight", "ButtonFx1bRight"},
                    {"PotiFx2kRight", "ButtonFx2bRight"},
                    {"PotiFx3kRight", "ButtonFx3bRight"},
                    {"ButtonHotcue1Left", "ButtonHotcue2Left"},
                    {"ButtonHotcue3Left", "ButtonHotcue4Left"},
                    {"ButtonMacroLeft", "ButtonSyncLeft"},
                    {"ButtonCueLeft", "ButtonPlayLeft"},
                    {"ButtonHotcue1Right", "ButtonHotcue2Right"},
                    {"ButtonHotcue3Right", "ButtonHotcue4Right"},
                    {"ButtonMacroRight", "ButtonSyncRight"},
                    {"ButtonCueRight", "ButtonPlayRight"},
                    {"DialLooptLeft", "ButtonLoadLeft"},
                    {"ButtonLoadRight", "DialLooptRight"}}},
        FamilyCase{"Spindra Dirix Z1", unit<SpindraDirixZ1Controller>(), {}, {337, 725}},
        FamilyCase{"Spindra Dirix Z2", unit<SpindraDirixZ2Controller>(), {}, {}},
        FamilyCase{"Spindra Dirix S2", unit<SpindraDirixS2Controller>(), {}, {}},
        FamilyCase{"Spindra Dirix S4", unit<SpindraDirixS4Controller>(), {}, {}},
        FamilyCase{"Spindra Dirix S2 MK2", unit<SpindraDirixS2MK2Controller>(), {900, 650}, {900, 666}},
        // The S4 MK2's LED labels stacked 16 apart, the pitch and mode labels' arrows, the mixer's FX-assign pairs
        // 42 apart and the browse section's labels lie as the family's geometry places them.
        FamilyCase{"Spindra Dirix S4 MK2",
                   unit<SpindraDirixS4MK2Controller>(),
                   {900, 800},
                   {900, 800},
                   {},
                   700,
                   {{"LedchainKeylockLedAc", "LedchainMasterLedAc"},
                    {"LedchainOnairLedAc", "LedchainRemixLedAc"},
                    {"Footswitch", "ButtonFx1mode"},
                    {"ButtonFx1A", "ButtonFx2A"},
                    {"ButtonFx1B", "ButtonFx2B"},
                    {"ButtonFx1C", "ButtonFx2C"},
                    {"ButtonFx1D", "ButtonFx2D"},
                    {"ButtonMsize", "ButtonMdelete"},
                    {"ButtonMrec", "ButtonMplay"},
                    {"ButtonMmaster", "ButtonMquant"},
                    {"ButtonMmaster", "ButtonMsnap"},
                    {"ButtonMquant", "PotiEqmidB"},
                    {"ButtonMsnap", "PotiEqmidA"}}},
        // The S5's 40-wide labels of the mixer's FX-assign row lie 38 apart.
        FamilyCase{"Spindra Dirix S5",
                   unit<SpindraDirixS5Controller>(),
                   {1031, 682},
                   {890, 800},
                   {},
                   -1,
                   joined({{{"BtnArrowLeftC", "BtnArrowRightC"}},
                           neighbours({"BtnArrowLeftA", "BtnArrowRightA", "BtnS", "BtnQ", "BtnArrowLeftB",
                                       "BtnArrowRightB", "BtnArrowLeftD", "BtnArrowRightD"})})},
        FamilyCase{"Spindra Dirix S8", unit<SpindraDirixS8Controller>(), {1045, 743}, {889, 800}}),
    [](const ::testing::TestParamInfo<FamilyCase>& info) {
        std::string name;
        for (const char ch : std::string(info.param.family))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

} // namespace
} // namespace FamilyGeometryTesting
} // namespace OV
