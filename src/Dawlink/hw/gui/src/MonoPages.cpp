/*
 * Builds two small monochrome pages: one shows a single entry of the instance list, the other a
 * single track with one parameter. The instance page gets its data as arguments to show(), while
 * the mixer page keeps it in fields that applyState() copies into the labels. Both constructors,
 * show() and applyState() hold the widget library lock while they touch widgets. On the mixer
 * page, render() draws when the dirty flag is set or a full draw is asked for.
 */
#include "OV/dawcontrol/hw/gui/MonoPages.h"

#include "OV/dawcontrol/hw/gui/TextFitting.h"

#include "ov/pic/QWLPage.h"

#include "OV/QWL/Bar.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Scrollbar.h"

#include <algorithm>

namespace OV::dawcontrol::hw::gui {

namespace {

// Returns null for an empty list and otherwise clamps the index, so index 5 in a list of 3 gives
// the last entry. The empty test comes first because size() - 1 would wrap around. The pointer
// refers into the caller's vector and must not outlive it.
const MonoInstanceEntry* selected(const std::vector<MonoInstanceEntry>& entries, std::size_t index) {
    return entries.empty() ? nullptr : &entries[std::min(index, entries.size() - 1)];
}

// The label is attached before it is initialised, and returned so that the page can keep it for
// later text changes. A null styleName names no style.
std::shared_ptr<QWL::Label> addLabel(QWL::Bar& parent, const char* id, const char* text, const char* styleName) {
    auto label = std::make_shared<QWL::Label>();
    parent.addChild(label, id);
    label->initLabel(text, styleName);
    return label;
}

} // namespace

// Falls back to a generic heading when the list is empty, so the title line is not left blank.
std::string currentInstanceTitle(const std::vector<MonoInstanceEntry>& entries, std::size_t selectedIndex) {
    const MonoInstanceEntry* entry = selected(entries, selectedIndex);
    return entry != nullptr ? entry->firstText : "Instance";
}

std::string currentInstanceDetail(const std::vector<MonoInstanceEntry>& entries, std::size_t selectedIndex) {
    const MonoInstanceEntry* entry = selected(entries, selectedIndex);
    return entry != nullptr ? entry->secondText : "No Instances";
}

// Joins both texts with a space, so "A" and "B" give "A B". An empty list gives an empty string
// here, not the placeholders used for the display.
std::string currentInstanceSpeech(const std::vector<MonoInstanceEntry>& entries, std::size_t selectedIndex) {
    const MonoInstanceEntry* entry = selected(entries, selectedIndex);
    return entry != nullptr ? entry->firstText + " " + entry->secondText : std::string();
}

// ---------------------------------------------------------------------------------------------------------------

PageInstanceSelectionMono128x32::PageInstanceSelectionMono128x32()
    : QWLPage(kMonoPageWidth, kMonoPageHeight), listScrollbar(std::make_shared<QWL::Scrollbar>()) {
    const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
    // The style sheet is set before the labels below refer to styles by name.
    setStyleSheet("HW/PageInstanceVQ2210.txt");
    auto browser = std::make_shared<QWL::Bar>();
    rootBar().addChild(browser, "BrowserBar");
    browser->initBar(QWL::kDirectionLeftToRight, nullptr);
    auto left = std::make_shared<QWL::Bar>();
    browser->addChild(left, "LeftBar");
    left->initBar(QWL::kDirectionTopToBottom, nullptr);
    titleLabel = addLabel(*left, "TitleLabel", "", "BrowserTitleStyle");
    listLabel = addLabel(*left, "ListLabel", "", nullptr);
    // The transform sits on the label, so show() can pass the detail text at full length.
    listLabel->setTextTransform(&ellipsizeMiddle);
    browser->addChild(listScrollbar, "ListScrollbar");
    listScrollbar->initScrollbar(false, 0, 0, "Normal");
    listScrollbar->initScrollbar(false, 0, 0, nullptr);
    // show() decides from the number of entries whether the bar is visible, so the automatic
    // hiding is turned off.
    listScrollbar->setHideWhenFull(false);
    listScrollbar->setShowButtons(false);
    listScrollbar->updateVisibility();
}

PageInstanceSelectionMono128x32::~PageInstanceSelectionMono128x32() = default;

void PageInstanceSelectionMono128x32::show(const std::vector<MonoInstanceEntry>& entries, std::size_t selectedIndex) {
    const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
    // The visible part is 1 because the page shows one entry at a time.
    listScrollbar->setRange(std::int32_t(entries.size()), 1);
    listScrollbar->setPosition(std::int32_t(selectedIndex), false);
    // With fewer than two entries there is nothing to scroll to.
    listScrollbar->setVisible(entries.size() >= 2);
    titleLabel->setText(currentInstanceTitle(entries, selectedIndex));
    listLabel->setText(currentInstanceDetail(entries, selectedIndex));
}

// ---------------------------------------------------------------------------------------------------------------

PageMixerMono128x32::PageMixerMono128x32()
    : QWLPage(kMonoPageWidth, kMonoPageHeight), mixerBar(std::make_shared<QWL::Bar>()),
      labelLine(std::make_shared<QWL::Bar>()), parameterLine(std::make_shared<QWL::Bar>()) {
    const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
    setStyleSheet("HW/PageMixerVQ2210.txt");
    rootBar().addChild(mixerBar, "MixerPageVQ2210");
    mixerBar->initBar(QWL::kDirectionTopToBottom, "MixerPageVQ2210");
    mixerBar->addChild(labelLine, "labelLine");
    labelLine->initBar(QWL::kDirectionLeftToRight, nullptr);
    mixerBar->addChild(parameterLine, "parameterLine");
    parameterLine->initBar(QWL::kDirectionLeftToRight, nullptr);
    trackMute = addLabel(*labelLine, "trackMute", "", nullptr);
    trackSolo = addLabel(*labelLine, "trackSolo", "", nullptr);
    trackName = addLabel(*labelLine, "trackName", "Track Name", nullptr);
    trackName->setTextTransform(&abbreviateWords);
    // In this line the track name is the flexible part; in the parameter line below it is the
    // value.
    labelLine->setFlexChild(trackName.get());
    parameterName = addLabel(*parameterLine, "parameterName", "", nullptr);
    parameterValue = addLabel(*parameterLine, "parameterValue", "", nullptr);
    parameterLine->setFlexChild(parameterValue.get());
    mixerBar->setFlexChild(labelLine.get());
}

PageMixerMono128x32::~PageMixerMono128x32() = default;

// Copies the state fields into the widgets. Mute and solo are shown through the enabled state of
// their labels, whose text stays empty. The dirty flag is not set here, and render() goes by that
// flag.
void PageMixerMono128x32::applyState() {
    const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
    trackMute->setEnabled(muted);
    trackSolo->setEnabled(soloed);
    trackName->setText(trackNameText);
    parameterName->setText(parameterNameText);
    parameterValue->setText(parameterValueText);
}

// Skips the draw when nothing is marked as changed, unless the caller asks for a full one, in
// which case the flag is ignored.
void PageMixerMono128x32::render(UIA::Picture& picture, GP::Rect& rectangle, bool full) {
    if (!dirty && !full)
        return;
    // Cleared before drawing, so that a change marked during the draw is kept for the next call.
    dirty = false;
    QWLPage::render(picture, rectangle, full);
}

} // namespace OV::dawcontrol::hw::gui
