#pragma once

// What the deck pictures of the first Spindra Dirix S2 and S4 share: a root bar with a navigation strip over a stack
// of three deck widgets (left deck, mixer, right deck; stack index = device section), one control map per section,
// the list of controls that show their own selected state, the section switch, the marks and the selection band.
//
// The family's picture builds the strip, the stack and the decks in its constructor and answers the page bar of the
// shown deck; the controls are made through addDeckControl. A control is entered in the map of its section and
// filed in the picture's widget registry under that section, so that the labels, frames and bands of a section find
// exactly its controls. UI thread only.

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/DevicePictures/ControllerWidget.h"
#include "OV/DevicePictures/NavigationWidget.h"
#include "OV/QWL/Stack.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OV {

class DeckPicture : public ControllerWidget {
public:
    static constexpr std::uint32_t kSectionCount = 3;
    using ControlMap = std::map<std::string, std::shared_ptr<IAssignable>>;

    explicit DeckPicture(Model& model) : m_model(model) {}
    ~DeckPicture() override;

    Model& getModel() override { return m_model; }
    // Relabels the shown section's controls from their assignments: the main window calls it after the template,
    // its page or a section changed.
    void refresh() override { updateAllLabels(); }

    // Creates an assignable label under the parent (child id, face text upper-cased, direction of its own bar),
    // enters it in the section's control map under the name (replacing an entry of that name, whose widget stays in
    // the tree), files it under the section and gives it the bar style when that is not empty.
    std::shared_ptr<IAssignable> addDeckControl(std::uint32_t section, QWL::Bar& parent, const std::string& controlName,
                                                const std::string& faceText, const std::string& childId,
                                                const std::string& barStyle, std::int32_t direction);
    // Appends a control that marks its own selection instead of being framed (no check for duplicates).
    void addSelectableWidget(std::shared_ptr<QWL::Widget> widget);

    // Shows the section (0 to 2; others change nothing) in the stack; with updateModel the model (and its map
    // handler) follows a change, with updateNavigation the strip shows the section again and the model follows
    // when it shows another one. A section the model shows too is relabelled: the assignments of a deck's controls
    // are found only while their section is the model's.
    void selectSection(std::uint32_t section, bool updateModel, bool updateNavigation);

    // The page bar of the deck the stack shows, whatever the control.
    std::shared_ptr<QWL::Widget> getContainerFor(const std::string& controlName) override;
    // The shown deck's page bar.
    virtual std::shared_ptr<QWL::Widget> getCurrentDeckPage() = 0;

    // The selectable controls mark their own selection; every other control is framed.
    bool framesSelection(const std::string& controlName) const override;
    void markSelected(const std::string& controlName) override;
    void clearSelectedMarks() override;
    // The enabled controls of the shown section whose labels the rectangle (pane coordinates) overlaps, in name
    // order: while the band moves they become the model's selection and boxSelectionChanged reports them; a
    // finished band selects them, and boxSelectionEmpty follows when that selected nothing.
    void selectControlsInRect(const QWL::Rect& rect, bool dragging) override;
    // A finished band of another box than the last finished one first ends the remembered box with an empty band.
    void onBoxDragged(const std::weak_ptr<QWL::BoxDragger>& box, const QWL::Rect& rect, bool dragging) override;

    const ControlMap& getControlMap(std::uint32_t section) const { return m_controlMaps.at(section); }
    const std::vector<std::shared_ptr<QWL::Widget>>& getSelectableList() const { return m_selectableList; }
    const std::shared_ptr<ThreeEqualSectionsNavigationWidget>& getNavigationWidget() const { return m_navigation; }
    const std::shared_ptr<QWL::Stack>& getStack() const { return m_stack; }

protected:
    // Construction steps of the family's picture: the root bar ("Group", left to right), the strip ("WidgetNavi",
    // top to bottom) bound to selectSection, the bar "BarController" and in it the stack ("WidgetStack").
    void buildFrame();
    // Adds the three decks to the stack ("LeftDeck", "MasterDeck", "RightDeck"), shows the left one and lays a
    // selection box over each page bar, in deck order.
    void addDecks(const std::array<std::shared_ptr<QWL::Widget>, kSectionCount>& decks,
                  const std::array<std::shared_ptr<QWL::Widget>, kSectionCount>& pageBars);
    // Releases what the picture holds, in the order its members were taken: the stack, the last box, the strip,
    // the selectable list and the control maps.
    void releaseFrame();

private:
    Model& m_model;
    std::array<ControlMap, kSectionCount> m_controlMaps;
    std::vector<std::shared_ptr<QWL::Widget>> m_selectableList;
    std::shared_ptr<ThreeEqualSectionsNavigationWidget> m_navigation;
    std::shared_ptr<QWL::Stack> m_stack;
    std::weak_ptr<QWL::BoxDragger> m_lastBoxOrigin;
    GP::ScopedConnection m_sectionChosen;
};

// Gives every control of the map, in name order, the label of its assignment in the picture's model (the model's
// current section and page).
void relabelControls(ControllerWidget& picture, const DeckPicture::ControlMap& map);

// The style names of an assignable's label part, of the label's text button and of its text edit; each name is
// taken up to its first NUL character.
void setAssignableLabelStyle(AssignableWidgetBase& control, const std::string& styleName);
void setAssignableLabelButtonStyle(AssignableWidgetBase& control, const std::string& styleName);
void setAssignableLabelEditStyle(AssignableWidgetBase& control, const std::string& styleName);

} // namespace OV
