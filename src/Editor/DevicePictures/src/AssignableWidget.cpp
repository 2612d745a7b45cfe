/*
 * Makes the controls of a device picture, each a bar that holds an editable label and, for the
 * templated kinds, an inner button, label or dragger as its face. Both create functions take the
 * same path: setUp places the bar in its parent and names it, then bindToPicture files it, fetches
 * its label text and routes its signals to the model and the picture. A press on the label or on
 * the control ends in emitSelected, with a mode read from the modifier keys. The label's size
 * comes in two steps, the view fitted to its text and the label wrapped round the view, and the
 * second relies on the first.
 */
#include "OV/DevicePictures/AssignableWidget.h"

#include "OV/Editor/Model.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/GP/StringUtils.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/TextEdit.h"
#include "OV/UIA/InputState.h"
#include "OV/UIA/KeyTranslation.h"
#include "OV/UIA/WindowEvents.h"

namespace OV {

namespace {

// The pane's codes for the first pointer button.
constexpr unsigned kLeftPressed = QWL::kWidgetPressCode + 1;
constexpr unsigned kLeftDoubleClicked = QWL::kWidgetDoubleClickCode + 1;
// The key code of a key event without its modifier bits.
constexpr std::uint32_t kKeyCodeBits = 0x00FFFFFF;

// The inner face shows the caption: the text of a button or label, fitted to it; a dragger's label over its value.
void initFace(QWL::Button& button, const std::string& caption) {
    button.initTextPanel(std::string(), nullptr);
    button.autoSize = true;
    button.setText(caption);
}
void initFace(QWL::Label& label, const std::string& caption) {
    label.initLabel(std::string(), nullptr);
    label.autoSize = true;
    label.setText(caption);
}
// A knob or fader area: the seven-bit range of the control's messages, dragged upwards.
void initFace(QWL::Dragger& dragger, const std::string& caption) {
    // Seven bits give 2^7 = 128 values, 0 to 127.
    constexpr std::int32_t kMidiValues = 128;
    dragger.initDragger(caption, 0, kMidiValues, QWL::kDraggerAxisUp, nullptr, false);
}

// Files, labels and binds a created assignable (the steps after its text); nothing for an unbound one.
void bindToPicture(AssignableWidgetBase& widget, ControllerWidget& owner, const AssignableOptions& options) {
    // An unbound widget leaves here with the empty label text from its constructor, in no widget
    // group and with none of the connections below.
    if (options.unbound)
        return;
    if (options.registerWidget) {
        auto shared = std::static_pointer_cast<AssignableWidgetBase>(widget.getWidget());
        // try_emplace keeps an entry that already has this name, so a second control of the same
        // name does not displace the first one here.
        owner.getWidgetGroup(owner.currentSection, IControllerWidget::kCreatedGroup)
            .try_emplace(widget.controlName, std::move(shared));
    }
    widget.setLabelText(owner.getAssignmentLabel(widget.controlName));
    // The slots hold the model and the picture as plain pointers, so both must still exist
    // whenever one of these signals fires.
    Model* model = &owner.getModel();
    IControllerWidget* picture = &owner;
    widget.selected.connect(
        [model](const std::string& name, AssignmentSelectionMode mode) { model->selectControlMode(name, mode); });
    widget.activated.connect([picture] { picture->emitEditRequested(); });
    // The name is copied now, so controlName must be set before binding; a later change to it
    // would not reach the rename.
    widget.labelEdited.connect(
        [model, name = widget.controlName](const std::string& text) { model->renameAssignment(name, text); });
}

} // namespace

AssignableWidgetBase::AssignableWidgetBase() : m_label(std::make_shared<QWL::SelectableTextEdit>()) {
    m_label->setText(std::string());
    m_label->getButton().autoSize = true;
    addChild(m_label, "Label");
    // A press without data counts as one without modifiers and so replaces the selection.
    m_label->getButton().pressed.connect([this](QWL::Button::tSignalData* data, GP::Point&) {
        emitSelected(controlName, selectionModeOf(data != nullptr ? data->modifiers : 0));
    });
    m_label->getTextEdit().textCommitted.connect([this](const std::string& text) { labelEdited(text); });
    setProperty(WidgetPropertyNames::mouseInput, "true");
    m_label->setProperty(WidgetPropertyNames::mouseInput, "true");
    m_label->getButton().setProperty(WidgetPropertyNames::mouseInput, "true");
    m_label->getTextEdit().setProperty(WidgetPropertyNames::mouseInput, "true");
    setFocusable(true);
}

AssignableWidgetBase::~AssignableWidgetBase() {
    // Whoever holds a copy of the label keeps a view and an edit that no longer reach this widget.
    m_label->getButton().pressed.disconnectAll();
    m_label->getTextEdit().textCommitted.disconnectAll();
}

bool AssignableWidgetBase::onKey(unsigned code, void* data) {
    const auto* key = static_cast<const UIA::KeyDownEventData*>(data);
    // The code is tested before the data is read, since the cast fits key-down events. Masking
    // drops the top byte, so 0x01000041 compares as 0x41 and Enter starts an edit with modifiers
    // held too. Repeats of a held key have firstPress 0 and go to the base class.
    if (code == UIA::kKeyDownEventCode && key != nullptr && key->firstPress != 0 &&
        (key->keyCode & kKeyCodeBits) == UIA::kKeyEnter) {
        m_label->beginEdit();
        return true;
    }
    return Bar::onKey(code, data);
}

std::shared_ptr<IAssignable> AssignableWidgetBase::create(ControllerWidget& owner,
                                                          const std::shared_ptr<QWL::Widget>& parent,
                                                          const std::string& controlName, const std::string& childId,
                                                          const AssignableOptions& options) {
    auto widget = std::make_shared<AssignableWidgetBase>();
    widget->setUp(*parent, controlName, childId, options);
    bindToPicture(*widget, owner, options);
    return widget;
}

void AssignableWidgetBase::setUp(QWL::Widget& parent, const std::string& name, const std::string& childId,
                                 const AssignableOptions& options) {
    // The sizing options exclude one another: the first one set wins, in the order children,
    // breadth, length.
    initBar(options.direction, nullptr);
    if (options.sizeFromChildren)
        setSizeFromChildren();
    else if (options.breadthFromChildren)
        setBreadthFromChildren();
    else if (options.lengthFromChildren)
        setLengthFromChildren();
    // shared_from_this needs a widget already owned by a shared_ptr, which is why this step is not
    // in the constructor and both create functions use make_shared first.
    parent.addChild(shared_from_this(), childId);
    controlName = name;
}

void AssignableWidgetBase::setLabelText(const std::string& text) {
    m_label->setText(text);
    fitLabelToView();
}

void AssignableWidgetBase::layoutChildren() {
    // The label gets its size before the bar arranges its children, so that the arrangement works
    // with the current size.
    sizeLabelAroundView();
    Bar::layoutChildren();
}

void AssignableWidgetBase::afterLayout() {
    // A hidden control's label is fitted when its text changes and when it is styled again; a section picture
    // keeps two thirds of its controls hidden.
    if (isVisible())
        fitLabelToView();
    else
        sizeLabelAroundView();
    Bar::afterLayout();
}

void AssignableWidgetBase::fitLabelToView() {
    // The view must be fitted first, because the wrapping reads the view's size.
    m_label->getButton().sizeToText();
    sizeLabelAroundView();
}

void AssignableWidgetBase::sizeLabelAroundView() {
    // The view fits itself to its text whenever the text or its style changes; a layout pass only wraps the label
    // round it again.
    const QWL::Button& view = m_label->getButton();
    const QWL::Size& fitted = view.getSize();
    const QWL::Margins& inner = m_label->getMargin();
    const QWL::Margins& outer = view.getOuterMargin();
    // A view of 40 by 12 with inner margins of 2 and outer margins of 1 on each side gives a label
    // of 46 by 18.
    m_label->setSize({fitted.width + inner.left + inner.right + outer.left + outer.right,
                      fitted.height + inner.top + inner.bottom + outer.top + outer.bottom});
}

QWL::Rect AssignableWidgetBase::getLabelRect() const {
    const QWL::Point& at = m_label->getAbsolutePosition();
    const QWL::Size& size = m_label->getSize();
    // Left, top, right and bottom: a label at (10, 20) of size 46 by 18 gives 10, 20, 56, 38.
    return {at.x, at.y, at.x + size.width, at.y + size.height};
}

AssignmentSelectionMode AssignableWidgetBase::selectionModeOf(std::uint32_t modifiers) {
    // Ctrl is tested first, so Ctrl and Shift together toggle.
    if ((modifiers & UIA::kModifierCtrl) != 0)
        return AssignmentSelectionMode::Toggle;
    if ((modifiers & UIA::kModifierShift) != 0)
        return AssignmentSelectionMode::Extend;
    return AssignmentSelectionMode::Replace;
}

template <class T> AssignableWidget<T>::AssignableWidget() : inner(std::make_shared<T>()) {}

template <class T> AssignableWidget<T>::~AssignableWidget() {
    inner.reset();
}

template <class T>
std::shared_ptr<IAssignable> AssignableWidget<T>::create(ControllerWidget& owner, QWL::Widget& parent,
                                                         const std::string& controlName, const std::string& text,
                                                         const std::string& childId, const AssignableOptions& options) {
    auto widget = std::make_shared<AssignableWidget<T>>();
    widget->setUp(parent, controlName, childId, options);
    T& control = *widget->inner;
    std::string shown = text;
    // Only the face's caption is upper-cased; controlName, the key for the groups and the model,
    // keeps its case.
    GP::makeUpperCase(shown);
    initFace(control, shown);
    // The control first, the label after it.
    widget->addChild(widget->inner, "Button");
    // The base constructor has already added the label, so the children stand as label, face until
    // this swap.
    widget->swapChildren(widget->getLabelEditor().get(), &control);
    // The face is disabled because it just displays; selecting and activating are handled by the
    // outer widget's onPointer.
    control.setEnabled(false);
    bindToPicture(*widget, owner, options);
    return widget;
}

// Other codes are dropped here and nothing is passed on to the base class. In a bound widget,
// activated asks the picture for an edit.
template <class T> void AssignableWidget<T>::onPointer(unsigned code, void* data) {
    if (code == kLeftPressed) {
        const auto* mouse = static_cast<const UIA::MouseEventData*>(data);
        emitSelected(controlName, selectionModeOf(mouse != nullptr ? mouse->modifiers : 0));
    } else if (code == kLeftDoubleClicked) {
        activated();
    }
}

// The template's members are defined in this source file, so other sources can link just the kinds
// instantiated here. A new kind needs its own initFace overload and a line here.
template class AssignableWidget<QWL::Button>;
template class AssignableWidget<QWL::Dragger>;
template class AssignableWidget<QWL::Label>;

std::shared_ptr<IAssignable>
ControllerWidget::addAssignableButton(ControllerWidget& owner, std::uint32_t section, std::int32_t group,
                                      std::shared_ptr<QWL::Widget> parent, const std::string& controlName,
                                      const std::string& text, const std::string& childId, std::int32_t direction) {
    WidgetGroup& entries = owner.getWidgetGroup(section, group);
    AssignableOptions options;
    options.direction = direction;
    auto button = AssignableButton::create(owner, *parent, controlName, text, childId, options);
    // Filed under the caller's section and group, not the current section; the assignment replaces
    // an earlier control of the same name, unlike the try_emplace in bindToPicture.
    entries[controlName] = std::static_pointer_cast<AssignableWidgetBase>(button->getWidget());
    return button;
}

std::shared_ptr<AssignableWidgetBase>
ControllerWidget::addStyledAssignableButton(ControllerWidget& owner, std::uint32_t section, std::int32_t group,
                                            std::shared_ptr<QWL::Widget> parent, std::string_view controlName,
                                            const std::string& page) {
    const std::string name(controlName);
    auto widget = std::static_pointer_cast<AssignableWidgetBase>(
        addAssignableButton(owner, section, group, std::move(parent), name, std::string(), "AssignableButton",
                            QWL::kDirectionTopToBottom)
            ->getWidget());
    const std::string styleName = GP::asciiOnly(name);
    // This second initBar replaces the top-to-bottom direction given at creation and adds the
    // style name; a name that comes out empty is passed as no style.
    widget->initBar(QWL::kDirectionRightToLeft, styleName.empty() ? nullptr : styleName.c_str());
    widget->setProperty(WidgetPropertyNames::page, page);
    // showAllLabels handles the widgets that carry this property, so setting it to "false"
    // includes the control there and starts it unmarked.
    widget->setProperty(WidgetPropertyNames::selected, "false");
    return widget;
}

} // namespace OV
