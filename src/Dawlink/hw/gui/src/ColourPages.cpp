/*
 * Builds the widget trees of the server, set-up and MIDI pages and turns incoming parameters and
 * texts into label, button and encoder changes. Constructors attach the tree through addContent.
 * After that, parameterAdded writes what stays fixed, such as names and sections, and passes the
 * current value on to parameterChanged, so first and later values take the same path. Ids with a
 * number at the end are resolved by getIndexFromId. Code that touches widgets takes the widget
 * library lock itself, and destructors release the tree under that lock.
 */
#include "OV/dawcontrol/hw/gui/ColourPages.h"

#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/hw/gui/Screen.h"

#include "OV/QHL2/SERVER/ServerTrace.h"
#include "OV/QWL/Bar.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/ManagerContainer.h"
#include "OV/QWL/StyleSheet.h"

#include <algorithm>
#include <stdexcept>

namespace OV::dawcontrol::hw::gui {

namespace {

// The right screen's last encoder shows the encoder page number.
constexpr std::size_t kEncoderPageEncoder = 7;

// Interned on the first call and kept for the process, so the hooks compare ids without building
// the string's handle again.
const GP::InternedString& encoderPageId() {
    static const GP::InternedString id = GP::InternedString::fromString(kScreenEncoderPage);
    return id;
}
const GP::InternedString& infobarLeftId() {
    static const GP::InternedString id = GP::InternedString::fromString(kInfobarLeftText);
    return id;
}
const GP::InternedString& infobarRightId() {
    static const GP::InternedString id = GP::InternedString::fromString(kInfobarRightText);
    return id;
}

void logIndexFailure(const char* text, const std::exception& failure) {
    const std::string line = text + std::string(failure.what());
    serverTrace(QHL2::SERVER::kTraceWarning, "Dlnk", "%s: %s\n", line.c_str());
}

} // namespace

// The index is written only on success, so a caller can try several prefixes in turn with one
// variable.
bool ParameterHelper::getIndexFromId(std::size_t& index, const std::string& prefix, GP::InternedString id,
                                     std::size_t maximum) {
    const std::string text(id.view());
    // An id equal to the bare prefix is refused here. The digit check below would accept it, since
    // all_of is true for an empty range.
    if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string digits = text.substr(prefix.size());
    // This keeps ids that merely share a prefix apart: "screen-encoder-page" after
    // "screen-encoder" leaves "-page", which is not a number. It also rules out a minus sign, so
    // the later cast to std::size_t never sees a negative value.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    int number = 0;
    try {
        // Only digits reach this point, at least one of them, so the failure to expect is
        // out_of_range, as for "99999999999" with a 32-bit int. Leading zeros are accepted: "07"
        // gives 7.
        number = std::stoi(digits);
    } catch (const std::invalid_argument& failure) {
        logIndexFailure("Error in ParameterHelper::getIndexFromId(): Regex did not match. ", failure);
        return false;
    } catch (const std::out_of_range& failure) {
        logIndexFailure("Error in ParameterHelper::getIndexFromId(): Regex did not match: ", failure);
        return false;
    } catch (const std::exception& failure) {
        logIndexFailure("Error in ParameterHelper::getIndexFromId(). ", failure);
        return false;
    }
    if (std::size_t(number) > maximum)
        return false;
    index = std::size_t(number);
    return true;
}

bool indexFromId(std::size_t& index, const std::string& prefix, GP::InternedString id, std::size_t maximum) {
    return ParameterHelper::getIndexFromId(index, prefix, id, maximum);
}

// ---------------------------------------------------------------------------------------------------------------

ColourPage::ColourPage(GP::InternedString id, const std::string& styleSheet)
    : QWLPage(id, kColourPageWidth, kColourPageHeight), m_styleSheet(styleSheet) {
    const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
    setStyleSheet(styleSheet);
}

// The caller must hold the widget library lock. Comparing the main sheet's name first means that
// the tree is restyled only when another page's sheet is in force, not on every frame.
void ColourPage::useOwnStyleSheet() {
    QWL::ManagerContainer* container = QWL::ManagerContainer::instance();
    if (container != nullptr && container->styleSheets().mainSheetName() != m_styleSheet) {
        setStyleSheet(m_styleSheet);
        getRootWidget()->restyle();
    }
}

// The sheet has to be switched before the base class lays out and paints. The inner block limits
// this lock to the switch.
void ColourPage::render(UIA::Picture& picture, GP::Rect& rectangle, bool fullRedraw) {
    {
        const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
        useOwnStyleSheet();
    }
    QWLPage::render(picture, rectangle, fullRedraw);
}

void ColourPage::refreshStyle() {
    {
        const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
        useOwnStyleSheet();
    }
    QWLPage::refreshStyle();
}

void ColourPage::addContent(const std::shared_ptr<QWL::Bar>& content) {
    rootBar().addChild(content, "Page");
    content->initBar(QWL::kDirectionLeftToRight, "");
}

// ---------------------------------------------------------------------------------------------------------------

QWLServerPage::QWLServerPage(GP::InternedString id)
    : ColourPage(id, "HW/Widgets/Page.txt"), pageBar(std::make_shared<QWL::Bar>()),
      leftBar(std::make_shared<QWL::Bar>()), rightBar(std::make_shared<QWL::Bar>()) {
    const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
    addContent(pageBar);
    pageBar->addChild(leftBar, "ScreenLeft");
    pageBar->addChild(rightBar, "ScreenRight");
}

// Members are destroyed after the destructor's body, when the local lock is already gone. The tree
// is therefore taken off the root and the page's own references are dropped here, while the lock
// is held.
QWLServerPage::~QWLServerPage() {
    const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
    rootBar().removeAllChildren();
    rightBar.reset();
    leftBar.reset();
    pageBar.reset();
}

// ---------------------------------------------------------------------------------------------------------------

PageHardwareSetup::PageHardwareSetup(GP::InternedString id)
    : ColourPage(id, "HW/PageHardwareSetup.txt"), page(std::make_shared<gui::Page>()) {
    const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
    addContent(page);
    // The bound is inclusive: buttons 0 to 7 are visited and only button 0 stays visible.
    for (std::size_t n = 0; n <= kLastScreenIndex; ++n)
        page->screenButton(n).setVisible(n == 0);
    QWL::Button& setup = page->screenButton(0);
    setup.setText("SETUP");
    setup.sizeToText();
    setup.setSelected(true);
}

PageHardwareSetup::~PageHardwareSetup() {
    const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
    rootBar().removeAllChildren();
    page.reset();
}

void PageHardwareSetup::parameterAdded(const ov::pic::Parameter& parameter) {
    const GP::InternedString id = parameter.id();
    if (id != kDisplayBrightness && id != kVelocityCurve)
        return;
    {
        const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
        const bool brightness = id == kDisplayBrightness;
        // Encoder 4 is the first one of the right screen, encoder 0 the first one of the left.
        // parameterChanged writes to the same two numbers, so they must be changed together.
        const std::size_t index = brightness ? 4 : 0;
        EncoderWidget& encoder = page->encoderWidget(index);
        encoder.sectionText = brightness ? "Displays" : "Velocity";
        encoder.updateSection();
        page->setEncoderName(index, parameter.name());
    }
    parameterChanged(id, ov::pic::toInteger(parameter.value()));
}

void PageHardwareSetup::parameterChanged(GP::InternedString id, std::int64_t value) {
    if (id == kDisplayBrightness) {
        const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
        page->setEncoderValue(4, std::to_string(value));
    } else if (id == kVelocityCurve) {
        // The sign is tested before the conversion, because -1 as unsigned would become a huge
        // index. A curve without a name throws before the label is touched, so the encoder keeps
        // its former value.
        const auto name = value >= 0 ? velocityCurveName(unsigned(value)) : std::nullopt;
        if (!name)
            throw std::out_of_range("invalid map<K, T> key");
        const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
        page->setEncoderValue(0, *name);
    }
}

void PageHardwareSetup::textChanged(GP::InternedString key, const std::string& text) {
    const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
    if (key == kDeviceFirmwareVersion)
        page->leftScreen->infoFields[0]->setText("Firmware v" + text);
    else if (key == kDeviceSerialNumber)
        page->rightScreen->infoFields[0]->setText("Serial Nr. " + text);
}

// ---------------------------------------------------------------------------------------------------------------

PageMidiControl::PageMidiControl(GP::InternedString id)
    : ColourPage(id, "HW/PageMidiControl.txt"), page(std::make_shared<gui::Page>()) {
    const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
    addContent(page);
}

PageMidiControl::~PageMidiControl() {
    const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
    rootBar().removeAllChildren();
    page.reset();
}

void PageMidiControl::parameterAdded(const ov::pic::Parameter& parameter) {
    const GP::InternedString id = parameter.id();
    std::size_t index = 0;
    {
        const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
        // The page parameter's maximum becomes the page count, and its value arrives as the page
        // index through parameterChanged. With a maximum of 4 and a value of 1 the section label
        // reads "2/4", as long as the encoder has no section text.
        if (id == encoderPageId()) {
            EncoderWidget& encoder = page->encoderWidget(kEncoderPageEncoder);
            encoder.pageCount = ov::pic::toInteger(parameter.maximum());
            encoder.updateSection();
        } else if (indexFromId(index, kScreenButtonPrefix, id, kLastScreenIndex)) {
            QWL::Button& button = page->screenButton(index);
            button.setText(parameter.name());
            button.setVisible(!parameter.name().empty());
        } else if (indexFromId(index, kScreenEncoderPrefix, id, kLastScreenIndex)) {
            page->setEncoderName(index, parameter.name());
        } else {
            // An id this page does not know leaves the whole method, so no value is forwarded for
            // it.
            return;
        }
    }
    parameterChanged(id, ov::pic::toInteger(parameter.value()));
}

// Ids are matched in the same order as in parameterAdded. For a button any value other than 0
// means selected; an encoder shows the plain decimal number. Other ids change nothing.
void PageMidiControl::parameterChanged(GP::InternedString id, std::int64_t value) {
    const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
    std::size_t index = 0;
    if (id == encoderPageId()) {
        EncoderWidget& encoder = page->encoderWidget(kEncoderPageEncoder);
        encoder.pageIndex = value;
        encoder.updateSection();
    } else if (indexFromId(index, kScreenButtonPrefix, id, kLastScreenIndex)) {
        page->screenButton(index).setSelected(value != 0);
    } else if (indexFromId(index, kScreenEncoderPrefix, id, kLastScreenIndex)) {
        page->setEncoderValue(index, std::to_string(value));
    }
}

// The octave text uses the left screen's second field, so it can stand beside the left info text
// without replacing it. Other keys are ignored.
void PageMidiControl::textChanged(GP::InternedString key, const std::string& text) {
    const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
    if (key == infobarLeftId())
        page->leftScreen->infoFields[0]->setText(text);
    else if (key == infobarRightId())
        page->rightScreen->infoFields[0]->setText(text);
    else if (key == kOctaveInfo)
        page->leftScreen->infoFields[1]->setText(text);
}

} // namespace OV::dawcontrol::hw::gui
