/*
 * Exercises how the handler moves between templates, pages and sections, and checks what it
 * reports and sends while doing so. The fixture brings a handler online and records its template
 * and page callbacks, while takeChanges returns the queued change kinds and proxy.takeSent the
 * MIDI bytes. Both empty their records, so a test clears them after its preparation and then sees
 * only the step under test. The change text lists kinds in order, with the collection after a
 * colon: 1 and 2 concern templates, 3 and 4 pages. SectionNavigation extends this to three
 * sections whose shift and deck buttons select pages.
 */
#include "MappingTestSupport.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::Testing;

namespace {

// A handler over templates with one three-page collection per section; the device is on and focused.
class Navigation : public ::testing::Test {
protected:
    // The defaults serve the plain tests, and a derived fixture passes other sizes. SetUp uses
    // both numbers for each template the factory builds.
    explicit Navigation(uint32_t sections = 1, uint32_t pages = 3) : m_sections(sections), m_pages(pages) {}

    void SetUp() override {
        // Restarted here because DeleteTemplate runs SetUp once per case and expects the first
        // template to be called T1 again.
        m_made = 0;
        handler = std::make_unique<TestHandler>(
            [this] {
                auto made = std::make_unique<TestTemplate>(m_sections, m_pages, [](TestTemplate& t) {
                    // An own control of the template, on no page. As a gate it stays held until
                    // released, and number 51 is 0x33 in the bytes expected when a template change
                    // lets it go.
                    Assignment& hold = t.add(KindButton, "Hold", ControlClass::Button | 6);
                    hold.setBehavior(IButtonAssignment::BehaviorGate, true);
                    hold.midiNumber = 51;
                });
                made->setTemplateName("T" + std::to_string(++m_made));
                return made;
            },
            &proxy, m_sections);
        // Template notes keep the flag that tells whether the change came from the device, and
        // page notes keep the collection number. An empty list therefore means that no callback
        // ran.
        handler->setTemplateChangedCallback([this](bool fromDevice) { templateNotes.push_back(fromDevice); });
        handler->setPageChangedCallback([this](uint32_t c, bool) { pageNotes.push_back(c); });
        handler->bringOnline();
    }

    // Passes false, so the current template stays where it was. The name is built from the count
    // before adding: with T1 present the next one is T2.
    void addTemplates(size_t count) {
        for (size_t i = 0; i < count; ++i)
            handler->addTemplate("T" + std::to_string(handler->getTemplateCount() + 1), false);
        clearRecords();
    }
    void clearRecords() {
        handler->takeChanges();
        templateNotes.clear();
        pageNotes.clear();
        proxy.takeSent();
    }
    void setWrapMode(uint32_t value) {
        // Set in all templates, so the rule holds whichever template is current. Because this also
        // clears the records, it has to be called after the start position is chosen.
        handler->setPropertyInAllTemplates(
            TemplateProperty::ofUnsigned(PropertyKey::WrapMode, value, PropertyFlagLocked));
        clearRecords();
    }
    std::string currentName() const { return handler->getCurrentTemplate()->templateName(); }
    // Looks only at collection 0. The cast turns a negative index into a very large number, so
    // such a result cannot pass for a page.
    uint32_t currentPage() const { return static_cast<uint32_t>(handler->getCurrentPageIndexOfCollection(0)); }

    FakeController proxy;
    std::unique_ptr<TestHandler> handler;
    std::vector<bool> templateNotes;
    std::vector<uint32_t> pageNotes;

private:
    uint32_t m_sections;
    uint32_t m_pages;
    int m_made = 0;
};

TEST_F(Navigation, TemplateWrapRule) {
    struct Case {
        uint32_t wrapMode;
        size_t start;
        bool next;
        size_t expected;
        bool notified;
    };
    // With three templates, mode 0 goes round from index 2 to 0 and back, and mode 1 stops at
    // either end. A stop leaves no trace at all: no callback and no queued change.
    const Case cases[] = {
        {0, 2, true, 0, true},   {1, 2, true, 2, false}, {0, 0, false, 2, true},
        {1, 0, false, 0, false}, {1, 1, true, 2, true},  {1, 1, false, 0, true},
    };
    addTemplates(2);
    for (const Case& c : cases) {
        // Selecting comes first because it queues a change of its own, which setWrapMode then
        // clears.
        handler->selectTemplate(c.start, false);
        setWrapMode(c.wrapMode);
        if (c.next)
            handler->nextTemplate(true);
        else
            handler->previousTemplate(true);
        EXPECT_EQ(handler->getCurrentTemplateIndexLocked(), c.expected)
            << "wrap " << c.wrapMode << " from " << c.start << (c.next ? " next" : " previous");
        EXPECT_EQ(templateNotes, c.notified ? std::vector<bool>{true} : std::vector<bool>{});
        EXPECT_EQ(handler->takeChanges(), c.notified ? "2" : "");
    }
}

TEST_F(Navigation, SingleTemplateWrapsOntoItselfAndReleasesHeldControls) {
    Message press = buttonMessage({{6, true}});
    handler->onButtonEvents(press); // the template's gate button is now held
    clearRecords();
    handler->nextTemplate(false);
    // The held gate is let go with a control change of value 0 for number 51 (0x33). Wrapping onto
    // the same template still runs the full change, so the callback and change kind 2 follow too.
    EXPECT_EQ(proxy.takeSent(), (Hex{"B0 33 00"}));
    EXPECT_EQ(templateNotes, (std::vector<bool>{false}));
    EXPECT_EQ(handler->takeChanges(), "2");
}

TEST_F(Navigation, SelectTemplateIgnoresCurrentAndOutOfRange) {
    addTemplates(1);
    // Index 0 is already current and 7 lies past the two templates. Neither may reach the
    // callback, since listeners would take it as a real change.
    handler->selectTemplate(0, false);
    handler->selectTemplate(7, false);
    EXPECT_TRUE(templateNotes.empty());
    EXPECT_EQ(handler->takeChanges(), "");
    handler->selectTemplate(1, true);
    EXPECT_EQ(currentName(), "T2");
    EXPECT_EQ(templateNotes, (std::vector<bool>{true}));
}

TEST_F(Navigation, AddTemplateSelectsAndCarriesPageValues) {
    // The value is set on the old template's page, so finding 99 in the new one shows that knob
    // positions are handed over by control id when the template changes.
    handler->getCurrentTemplate()->getCurrentPage(0, 0)->findAssignmentById("PageKnob")->lastValue = 99;
    handler->addTemplate("Fresh", true);
    EXPECT_EQ(currentName(), "Fresh");
    // Adding queues kind 1 for the list, and selecting the new template queues kind 2 after it.
    EXPECT_EQ(handler->takeChanges(), "1 2");
    EXPECT_EQ(handler->getCurrentTemplate()->getCurrentPage(0, 0)->findAssignmentById("PageKnob")->lastValue, 99);
    EXPECT_EQ(templateNotes, (std::vector<bool>{false}));
    EXPECT_EQ(proxy.midiUsages.back(), 2u); // port 1 means the device's own port: usage 2
}

TEST_F(Navigation, DeleteTemplate) {
    struct Case {
        size_t templates;
        size_t current;
        size_t deleted;
        const char* expectedCurrent;
        size_t remaining;
    };
    // Deleting the current template makes the following one current (T1 gives way to T2), or the
    // previous one when the last was deleted (T4 gives way to T3). Deleting another template keeps
    // the current one. The list never becomes empty: deleting the only template still leaves one,
    // named T1.
    const Case cases[] = {
        {4, 0, 0, "T2", 3},
        {4, 3, 3, "T3", 3},
        {4, 1, 3, "T2", 3},
        {1, 0, 0, "T1", 1},
    };
    for (const Case& c : cases) {
        // Rebuilds the handler so that each case starts with a single template T1. The notes
        // survive this, which is why they are cleared again before the deletion.
        TearDown();
        SetUp();
        addTemplates(c.templates - 1);
        handler->selectTemplate(c.current, false);
        clearRecords();
        handler->deleteTemplate(c.deleted);
        EXPECT_EQ(currentName(), c.expectedCurrent) << c.templates << " " << c.current << " " << c.deleted;
        EXPECT_EQ(handler->getTemplateCount(), c.remaining);
        EXPECT_EQ(handler->takeChanges(), "1");
        // One callback comes with every valid deletion, even when the current template stays the
        // same, as in the third case.
        EXPECT_EQ(templateNotes.size(), 1u);
    }
    clearRecords();
    // An index past the end is ignored, with neither a change nor a callback.
    handler->deleteTemplate(9);
    EXPECT_EQ(handler->takeChanges(), "");
    EXPECT_TRUE(templateNotes.empty());
}

TEST_F(Navigation, MoveAndRenameTemplates) {
    addTemplates(2);
    // The order becomes T2, T3, T1. The current template is followed by identity and not by
    // position, so the current index goes from 0 to 2.
    handler->moveTemplate(0, 2);
    std::string name;
    ASSERT_TRUE(handler->getTemplateName(2, name));
    EXPECT_EQ(name, "T1");
    EXPECT_EQ(currentName(), "T1");
    EXPECT_EQ(handler->getCurrentTemplateIndexLocked(), 2u);
    // With three templates 3 is not a valid target, so the single change kind below comes from the
    // first move alone.
    handler->moveTemplate(0, 3);
    EXPECT_EQ(handler->takeChanges(), "1");

    // Renaming the current template queues kind 2, while renaming another one changes only the
    // list and queues kind 1.
    handler->setTemplateName(2, "Live");
    handler->setTemplateName(0, "");
    EXPECT_EQ(handler->takeChanges(), "2 1");
    // An empty name is reported as no name, with the same false as an index out of range.
    EXPECT_FALSE(handler->getTemplateName(0, name));
    EXPECT_FALSE(handler->getTemplateName(5, name));
}

TEST_F(Navigation, PageWrapRule) {
    struct Case {
        uint32_t wrapMode;
        uint32_t start;
        bool next;
        uint32_t expected;
        bool notified;
    };
    // The same rule as for templates, over pages 0 to 2: mode 0 goes round and mode 1 stops at the
    // ends. A page change is queued as 4:0, kind 4 for collection 0.
    const Case cases[] = {
        {0, 0, false, 2, true}, {1, 0, false, 0, false}, {0, 2, true, 0, true},
        {1, 2, true, 2, false}, {1, 1, true, 2, true},
    };
    for (const Case& c : cases) {
        // Set directly on the template, so the handler's own navigation is first used in the step
        // being tested.
        handler->getCurrentTemplate()->setCurrentPage(0, 0, c.start);
        setWrapMode(c.wrapMode);
        if (c.next)
            handler->nextPage(0, false);
        else
            handler->previousPage(0, false);
        EXPECT_EQ(currentPage(), c.expected) << "wrap " << c.wrapMode << " from " << c.start;
        EXPECT_EQ(pageNotes, c.notified ? std::vector<uint32_t>{0} : std::vector<uint32_t>{});
        EXPECT_EQ(handler->takeChanges(), c.notified ? "4:0" : "");
    }
}

TEST_F(Navigation, PageChangeReleasesHeldControlsAndCarriesKnobPositions) {
    ControllerMap* map = handler->getCurrentTemplate();
    map->getCurrentPage(0, 0)->findAssignmentById("PageKnob")->lastValue = 42;
    // Button 5 belongs to the current page, unlike the template's own button 6. It must be
    // released before the page goes away, or the receiver would be left with a control stuck on.
    Message press = buttonMessage({{5, true}});
    handler->onButtonEvents(press);
    clearRecords();

    handler->nextPage(0, true);
    EXPECT_EQ(proxy.takeSent(), (Hex{"B0 32 00"}));
    // Page 2 has its own PageKnob. It takes over 42, so the knob does not jump when the page
    // changes.
    EXPECT_EQ(map->getCurrentPage(0, 0)->findAssignmentById("PageKnob")->lastValue, 42);
}

TEST_F(Navigation, PageListOperations) {
    handler->addPageToCollection(0, "Extra", true);
    EXPECT_EQ(currentPage(), 3u);
    // Kind 3 reports the changed page list and kind 4 the newly selected page, in that order.
    EXPECT_EQ(handler->takeChanges(), "3:0 4:0");
    std::vector<std::string> names;
    // The result is the index of the current page and not the number of names: four names are
    // filled in, yet 3 is returned.
    EXPECT_EQ(handler->getCollectionPageNames(0, names), 3u);
    EXPECT_EQ(names, (std::vector<std::string>{"Page 1", "Page 2", "Page 3", "Extra"}));

    // Extra moves from the end to index 0 and stays current. That is why renaming page 1 queues
    // kind 3, while renaming page 0 queues kind 4.
    handler->moveCollectionPage(0, 3, 0);
    handler->setPageName(0, 1, "Renamed");
    handler->setPageName(0, 0, "Current");
    EXPECT_EQ(handler->takeChanges(), "3:0 3:0 4:0");
    // Four pages end at index 3, so neither target 4 nor page 9 exists and both calls leave
    // everything as it was.
    handler->moveCollectionPage(0, 0, 4);
    handler->setPageName(0, 9, "Nowhere");
    EXPECT_EQ(handler->takeChanges(), "");

    handler->removeCurrentPageLocked(0);
    EXPECT_EQ(handler->getCollectionPageCount(0), 3u);
    EXPECT_EQ(handler->takeChanges(), "3:0 4:0");

    std::string pageName;
    // Start from 9 so that a call which returned true without filling them in would be noticed.
    uint32_t collection = 9;
    uint32_t page = 9;
    EXPECT_TRUE(handler->findAssignmentPage("PageKnob", pageName, collection, page));
    EXPECT_EQ(collection, 0u);
    EXPECT_EQ(page, currentPage());
    EXPECT_FALSE(handler->findAssignmentPage("Missing", pageName, collection, page));
    EXPECT_EQ(handler->getCollectionPageCount(4), 0u);
}

TEST(NavigationSinglePage, LastPageIsNeverRemoved) {
    FakeController proxy;
    TestHandler handler([] { return std::make_unique<TestTemplate>(1, 1); }, &proxy);
    // A collection keeps at least one page. The call is ignored without a queued change, so the
    // count stays at 1.
    handler.removeCurrentPageLocked(0);
    EXPECT_EQ(handler.getCollectionPageCount(0), 1u);
    EXPECT_EQ(handler.takeChanges(), "");
}

TEST_F(Navigation, SelectPageNeedsTheTemplateOption) {
    // The result tells whether page selection is enabled in the template, not whether the page
    // changed. With the option off, even the existing page 1 is refused.
    EXPECT_TRUE(handler->selectPage(0, 2));
    EXPECT_EQ(currentPage(), 2u);
    EXPECT_EQ(pageNotes, (std::vector<uint32_t>{0}));
    EXPECT_TRUE(handler->selectPage(0, 7)); // option on, page missing: true, nothing changes
    EXPECT_EQ(currentPage(), 2u);

    handler->setTemplateOptionEnabled(0, false);
    EXPECT_FALSE(handler->isTemplateOptionEnabled(0));
    EXPECT_FALSE(handler->selectPage(0, 1));
    EXPECT_EQ(currentPage(), 2u);
}

TEST_F(Navigation, NavigationButtonsActByTheirControl) {
    // Adds T2, so that the next-template button has somewhere to go other than back to T1.
    addTemplates(1);
    handler->navigation[7] = NavigationControl{0, 0, 2, NavigationSelectPage, 5};
    handler->navigation[8] = NavigationControl{0, 0, 0, NavigationNextPage, 5};
    handler->navigation[9] = NavigationControl{0, 0, 0, NavigationNextTemplate, 5};
    // Action 4 is not one that a button press carries out, so the press is not consumed and can
    // still reach an assignment. Button 11 has no entry and behaves the same way.
    handler->navigation[10] = NavigationControl{0, 0, 0, 4, 5};

    EXPECT_TRUE(handler->handleNavigationButton(ControlClass::Button | 7, true));
    EXPECT_EQ(currentPage(), 2u);
    EXPECT_FALSE(handler->handleNavigationButton(ControlClass::Button | 7, false)); // releases pass on
    EXPECT_TRUE(handler->handleNavigationButton(ControlClass::Button | 8, true));
    // The first button left page 2 current, the last of three, so one more step wraps to page 0.
    EXPECT_EQ(currentPage(), 0u);
    EXPECT_TRUE(handler->handleNavigationButton(ControlClass::Button | 9, true));
    EXPECT_EQ(currentName(), "T2");
    EXPECT_FALSE(handler->handleNavigationButton(ControlClass::Button | 10, true));
    EXPECT_FALSE(handler->handleNavigationButton(ControlClass::Button | 11, true));
}

TEST_F(Navigation, TemplatePropertyWindow) {
    // This key cannot be set through the handler: the template does not receive it, reading it
    // back gives 0, and no change is queued.
    handler->setIntProperty(PropertyKey::ResetUndoSelection, 1, PropertyFlagLocked);
    EXPECT_FALSE(handler->getCurrentTemplate()->hasProperty(PropertyKey::ResetUndoSelection, 0));
    EXPECT_EQ(handler->getIntProperty(PropertyKey::ResetUndoSelection, PropertyFlagLocked), 0u);
    EXPECT_EQ(handler->takeChanges(), "");

    handler->setIntProperty(PropertyKey::MidiPort, 2, PropertyFlagLocked);
    // The usage told to the proxy is not the port number itself: port 2 gives usage 1.
    EXPECT_EQ(proxy.midiUsages.back(), 1u);
    EXPECT_EQ(handler->getIntProperty(PropertyKey::MidiPort, PropertyFlagLocked), 2u);
    handler->setIntProperty(PropertyKey::VelocityCurve, 6, PropertyFlagLocked);
    // One entry of kind 2 for each of the two properties that were accepted.
    EXPECT_EQ(handler->takeChanges(), "2 2");

    // Host transport: both flags set, the proxy told, kind 2; the same value again changes nothing.
    handler->getCurrentTemplate()->setIntProperty(PropertyKey::HandleTransport, 0, 0);
    handler->setIntProperty(PropertyKey::HandleTransport, 1, PropertyFlagLocked);
    EXPECT_TRUE(handler->isHostTransportControlled());
    EXPECT_EQ(proxy.hostTransport.back(), true);
    EXPECT_EQ(handler->getCurrentTemplate()->getIntProperty(PropertyKey::HandleTransportApplied, 0), 1u);
    handler->setIntProperty(PropertyKey::HandleTransport, 1, PropertyFlagLocked);
    EXPECT_EQ(handler->takeChanges(), "2");
}

TEST_F(Navigation, SectionCountLimitsTheSection) {
    // The plain fixture has one section, so 1 is out of range and section 0 stays current.
    handler->setCurrentSection(1);
    EXPECT_EQ(handler->getCurrentSection(), 0u);
}

// Three sections, each with its own collection 0, and shift and deck buttons per section.
class SectionNavigation : public Navigation {
protected:
    // Four pages, so that each combination of shift and deck, with values 0 to 3, has a page of
    // its own.
    SectionNavigation() : Navigation(3, 4) {}

    void SetUp() override {
        Navigation::SetUp();
        for (uint32_t s = 0; s < 3; ++s) {
            // Buttons 20 to 22 become the shift buttons and 30 to 32 the deck buttons of sections
            // 0 to 2. The base SetUp has to run first because it creates the handler.
            handler->registerSectionState(s, static_cast<int32_t>(20 + s), PropertyKey::ShiftMode);
            handler->registerSectionState(s, static_cast<int32_t>(30 + s), PropertyKey::DeckState);
        }
    }
    void press(uint32_t index, bool down) {
        // Goes through the ordinary button input, so the tests also cover whether a section button
        // is kept away from the assignments.
        Message message = buttonMessage({{index, down}});
        handler->onButtonEvents(message);
    }
};

// The passes over many ids under one lock answer as the lookups of one id each: the own control, the current pages'
// controls (of the current section for the LED children, of section 0 for the pages), missing and repeated ids.
TEST_F(SectionNavigation, PassesOverManyIdsAnswerAsOneLookupEach) {
    // Section 0 is moved to page 2 and then section 1 made current, so the two lookups have
    // different pages to search and a mix-up of sections would show.
    handler->getCurrentTemplate()->setCurrentPage(0, 0, 2);
    handler->setPageName(0, 2, "Third");
    handler->setCurrentSection(1);
    ASSERT_EQ(handler->getCurrentSection(), 1u);
    // Contains repeated, missing and empty ids, because the index passed to the callback must be
    // the position in this list even when ids in between are skipped.
    const std::vector<std::string> ids{"PageKnob", "Hold", "Missing", "PageButton", "", "Hold", "PageKnob"};

    std::vector<bool> withChildren(ids.size());
    // Only the fact that the callback ran is recorded. An id that is not found gets no call, so
    // its entry stays false.
    handler->readLedChildrenOfEach(
        ids, [&](std::size_t index, std::span<const Assignment* const>) { withChildren.at(index) = true; });
    struct Place {
        bool found = false;
        // No page has index 9, so the default cannot be mistaken for an answer.
        uint32_t collection = 9;
        uint32_t page = 9;
        std::string name;
    };
    std::vector<Place> places(ids.size());
    handler->findAssignmentPagesOfEach(
        ids, [&](std::size_t index, uint32_t collection, uint32_t page, const std::string& name) {
            places.at(index) = {true, collection, page, name};
        });
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(withChildren[i], handler->readLedChildren(ids[i], [](std::span<const Assignment* const>) {})) << i;
        Place one;
        one.found = handler->findAssignmentPage(ids[i], one.name, one.collection, one.page);
        EXPECT_EQ(places[i].found, one.found) << i;
        if (one.found) {
            EXPECT_EQ(places[i].collection, one.collection) << i;
            EXPECT_EQ(places[i].page, one.page) << i;
            EXPECT_EQ(places[i].name, one.name) << i;
        }
    }
    EXPECT_EQ(withChildren, (std::vector<bool>{true, true, false, true, false, true, true}));
    EXPECT_EQ(places[0].page, 2u) << "section 0's current page";
    EXPECT_EQ(places[0].name, "Third");
    EXPECT_FALSE(places[1].found) << "an own control lies on no page";
}

TEST_F(SectionNavigation, LatchingAndMomentaryShift) {
    // Without 'MpSm' the shift latches: a press toggles, a release is consumed without effect.
    press(20, true);
    EXPECT_TRUE(handler->getShiftMode(0));
    press(20, false);
    EXPECT_TRUE(handler->getShiftMode(0));
    press(20, true);
    EXPECT_FALSE(handler->getShiftMode(0));

    // 'MpSm' 0: momentary.
    handler->setIntProperty(PropertyKey::ShiftMode, 0, PropertyFlagLocked);
    press(21, true);
    EXPECT_TRUE(handler->getShiftMode(1));
    press(21, false);
    EXPECT_FALSE(handler->getShiftMode(1));

    // A deck button toggles on press only.
    press(32, true);
    press(32, false);
    EXPECT_TRUE(handler->getDeckState(2));
    EXPECT_EQ(proxy.takeSent(), Hex{}); // consumed: no assignment saw them
}

TEST_F(SectionNavigation, SectionStatesSelectPages) {
    handler->setIntProperty(PropertyKey::ShiftMode, 1, PropertyFlagLocked);
    ControllerMap* map = handler->getCurrentTemplate();
    clearRecords();
    // Deck counts 2 and shift 1, and their sum is the page index: deck alone gives page 2, both
    // together give page 3.
    press(30, true); // deck on in section 0: page 2
    EXPECT_EQ(map->getCurrentPageIndex(0, 0), 2);
    press(20, true); // shift on too: page 3
    EXPECT_EQ(map->getCurrentPageIndex(0, 0), 3);
    EXPECT_EQ(pageNotes, (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(handler->takeChanges(), "4:0 4:0");

    // A state change in section 2 while section 0 is current waits for the pending update.
    press(32, true);
    EXPECT_EQ(map->getCurrentPageIndex(0, 2), 2);
}

TEST_F(SectionNavigation, SectionStateValues) {
    // The value holds shift in bit 0 and deck in bit 1, so 3 sets both. Only 0 to 3 are valid, and
    // 4 leaves the earlier state in place.
    handler->setSectionState(1, 3);
    EXPECT_TRUE(handler->getShiftMode(1));
    EXPECT_TRUE(handler->getDeckState(1));
    EXPECT_EQ(handler->getSectionState(1), 3u);
    handler->setSectionState(1, 4);
    EXPECT_EQ(handler->getSectionState(1), 3u);
    handler->setSectionState(7, 3); // no entries there: nothing can be set
    EXPECT_EQ(handler->getSectionState(7), 0u);

    handler->setSectionState(0, 2);
    handler->setSectionState(1, 0);
    handler->setSectionState(2, 2);
    // Packs the deck states into one number, one bit per section: sections 0 and 2 are on, which
    // gives 1 + 4 = 5.
    handler->storeDeckStates();
    EXPECT_EQ(handler->getCurrentTemplate()->getIntProperty(PropertyKey::DeckState, 0), 5u);

    // Each call clears only its own half of the state, so both are needed to bring every section
    // back to 0.
    handler->resetShiftModes();
    handler->resetDeckStates();
    for (uint32_t s = 0; s < 3; ++s)
        EXPECT_EQ(handler->getSectionState(s), 0u);

    ControllerMap* map = handler->getCurrentTemplate();
    handler->setSectionState(1, 3);
    // Uses the state of section 1 as the page index for collection 0 in that section, so 3 selects
    // the last of the four pages.
    handler->selectPageBySectionState(map, 1, 0);
    EXPECT_EQ(map->getCurrentPageIndex(0, 1), 3);
}

TEST_F(SectionNavigation, SectionChangeResetsThePressFilter) {
    handler->setCurrentSection(2);
    EXPECT_EQ(handler->getCurrentSection(), 2u);
    // The switch to another section leaves an update pending, which has to be set here before the
    // refused section 3 is tried.
    EXPECT_TRUE(handler->getPendingUpdate());
    handler->setCurrentSection(3);
    EXPECT_EQ(handler->getCurrentSection(), 2u);
}

} // namespace
