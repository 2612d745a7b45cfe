// What the groove-box templates share: collection look-ups, template options, labels and the family content of a
// "midi-map" element.

#include "OV/QHL2/BrakkaMaps.h"
#include "OV/QHL2/XmlOutput.h"

#include "../model/AssignmentValueSteps.h"
#include "../xml/XmlValues.h"
#include "TemplateListeners.h"

#include <algorithm>
#include <cstring>

namespace OV::QHL2 {

// The template's own store and, through addCollection, its collections are given the same two
// counters. The listener index and the control look-up are checked against them, so a store left
// out here could change without either noticing.
GrooveMap::GrooveMap(std::string typeName, const GrooveMapTraits& traits, TemplatePages pages)
    : ControllerMap(std::move(typeName)), m_traits(traits), m_pages(pages),
      m_listeners(std::make_unique<TemplateListeners>()) {
    watchLayoutWith(&m_layoutGeneration);
    watchKeysWith(&m_keyGeneration);
}

GrooveMap::~GrooveMap() {
    // The collections go in the destructor's body, while the counters they were given still exist.
    while (!m_collections.empty())
        m_collections.pop_back(); // in reverse index order
}

// The order of the calls fixes the index: the first collection added becomes collection 0, which
// the control look-up uses for buttons and knobs, and the second becomes collection 1, used for
// pads. The counters are set before the move empties the pointer.
void GrooveMap::addCollection(std::unique_ptr<AssignmentMapCollBase> collection) {
    collection->watchLayoutWith(&m_layoutGeneration);
    collection->watchKeysWith(&m_keyGeneration);
    m_collections.push_back(std::move(collection));
}

void GrooveMap::setDefaultProperties(uint32_t transportApplied, bool withVelocityCurve) {
    setTemplateName("Template 1");
    setProperty(TemplateProperty::ofUnsigned(PropertyKey::HandleTransport, 0));
    setProperty(TemplateProperty::ofUnsigned(PropertyKey::HandleTransportApplied, transportApplied));
    if (withVelocityCurve)
        setProperty(TemplateProperty::ofUnsigned(PropertyKey::VelocityCurve, 3));
}

void GrooveMap::addDefaultPages(uint32_t collection, std::span<const char* const> names, uint32_t base) {
    if (m_pages == TemplatePages::WithoutFilePages)
        return;
    // The collection must have been added before this call, since the pointer is used unchecked.
    // Page i is given base + i: with base 10 the third page gets 12.
    AssignmentMapCollBase* pages = getPageCollection(collection, 0);
    for (size_t i = 0; i < names.size(); ++i)
        pages->addPage(names[i], i == 0, base + static_cast<uint32_t>(i));
}

// The second parameter has no influence. An index past the end gives null rather than an error.
AssignmentMapCollBase* GrooveMap::getPageCollection(uint32_t collection, uint32_t) const {
    return collection < m_collections.size() ? m_collections[collection].get() : nullptr;
}

// Asks the table kept by the listeners first, which answers for one layout generation. If it
// cannot answer, the full look-up runs and its result is not kept here.
Assignment* GrooveMap::findAssignmentByControlId(uint32_t controlId) const {
    Assignment* found = nullptr;
    if (m_listeners->findControl(m_layoutGeneration, controlId, found))
        return found;
    return lookUpControl(controlId);
}

// Does the look-up without the kept table. It is separate because processMidiInput passes it to
// the rebuild of that very table, which must not be asked while it is being made.
Assignment* GrooveMap::lookUpControl(uint32_t controlId) const {
    if (m_traits.lookup == ControlLookupRule::Loop)
        return ControllerMap::findAssignmentByControlId(controlId);
    const uint32_t kind = controlId & ControlClass::Mask;
    const bool pad = kind == ControlClass::PadTrigger || kind == ControlClass::PadPressure;
    // Pads skip the template's own store and go straight to the current page of collection 1.
    // Other controls take a match in the own store before a page is considered.
    if (!pad)
        if (Assignment* own = IMapAssignmentStorage::findAssignmentByControlId(controlId))
            return own;
    // Buttons and knobs change this to 0 and pads to 1; wheels use collection 0 under the Quill
    // rule alone. The remaining kinds keep 2 and so find nothing on a page.
    uint32_t collection = 2; // none
    if (kind == ControlClass::Button || kind == ControlClass::Knob ||
        (kind == ControlClass::Wheel && m_traits.lookup == ControlLookupRule::Quill))
        collection = 0;
    else if (pad)
        collection = 1;
    const AssignmentMap* page = getCurrentPage(collection, 0);
    return page == nullptr ? nullptr : page->findAssignmentByControlId(controlId);
}

// Gives the words to the listening assignments and journals each one that changed. The result is
// narrower than the journal: it is true when a changed assignment is one that a look-up would
// reach now. A change on a page that is not current is recorded, yet the call can still return
// false.
bool GrooveMap::processMidiInput(std::span<const uint32_t> words, bool fromOwnOutput) {
    // Each assignment takes the words on its own, so neither the order of the stores nor that inside one matters.
    if (!m_listeners->isCurrent(m_layoutGeneration, m_keyGeneration))
        m_listeners->rebuild(
            m_layoutGeneration, m_keyGeneration, *this, m_collections,
            [this](const Assignment& a) { return isConsulted(a); },
            [this](uint32_t controlId) { return lookUpControl(controlId); });
    const MidiListenerIndex& listeners = m_listeners->index();
    bool changed = false;
    // Once one consulted assignment has changed the answer is settled, so the consulted test is
    // skipped for the rest while the journals still get their entries.
    const auto moved = [&](const Assignment* a) {
        m_valueJournal.record(a);
        m_shownValuesJournal.record(a);
        if (!changed)
            changed = m_listeners->isConsulted(a);
    };
    // The handler's own words come one at a time mostly, and each reaches every listener of its message on every
    // page, LED children too: those take the leaner path (Assignment::processOwnOutput's steps, inline), with the
    // word decoded once for all of them.
    if (fromOwnOutput && words.size() == 1 && m_ownWordPathUsed) {
        const ValueSteps::OwnWord word(words[0]);
        listeners.forWord(words[0], true, [&](Assignment* a) {
            if (a->enabled && ValueSteps::takeOwnWord(*a, word))
                moved(a);
        });
        return changed;
    }
    // Words that no key held may concern reach nobody (the look-up of a single word tells so by itself).
    if (!listeners.hasWideListeners()) {
        // The bits of all words are combined, so a single empty intersection rules out the whole
        // batch before an assignment is touched. Wide listeners rule out this shortcut.
        uint64_t wanted = 0;
        for (const uint32_t word : words)
            wanted |= MidiListenerIndex::bitsOfWord(word);
        if ((wanted & listeners.keyBits()) == 0)
            return false;
    }
    // Every listener gets all of the words once.
    listeners.forWords(words, fromOwnOutput, [&](Assignment* a) {
        if (a->enabled && a->processMidiInput(words, fromOwnOutput))
            moved(a);
    });
    return changed;
}

// Compares addresses, not just control ids. If two assignments share a control id in one store,
// the one that the look-up does not return counts as not consulted, even though it may still
// receive MIDI.
bool GrooveMap::isConsulted(const Assignment& a) const {
    if (IMapAssignmentStorage::findAssignmentByControlId(a.controlId) == &a)
        return true;
    return std::any_of(m_collections.begin(), m_collections.end(), [&](const auto& collection) {
        const AssignmentMap* page = collection->currentPage();
        return page != nullptr && page->findAssignmentByControlId(a.controlId) == &a;
    });
}

// Covers the template's own store and the current page of each collection; assignments on other
// pages add nothing to out.
void GrooveMap::collectReleaseMidi(MidiWords& out) {
    AssignmentMap::collectReleaseMidi(out);
    for (const auto& collection : m_collections)
        if (AssignmentMap* page = collection->currentPage())
            page->collectReleaseMidi(out);
}

bool GrooveMap::isTemplateOptionEnabled(uint32_t collection) const {
    // The bound is checked before the index serves as a shift and as an array position.
    if (collection >= kMaxCollections)
        return false;
    if ((m_traits.alwaysOnMask >> collection & 1) != 0)
        return true;
    // With optionMask 2, collection 1 follows its stored option, while collection 0 is off unless
    // alwaysOnMask holds its bit.
    return (m_traits.optionMask >> collection & 1) != 0 && m_options[collection];
}

void GrooveMap::setTemplateOptionEnabled(uint32_t collection, bool enabled) {
    // A collection without an option bit ignores the call, so its stored value stays as it was.
    if (collection < kMaxCollections && (m_traits.optionMask >> collection & 1) != 0)
        m_options[collection] = enabled;
}

// Matches the whole name against the label rows and replaces all of it. Without a match the string
// is left untouched and the result is false.
bool GrooveMap::stripControlNamePrefix(std::string& controlName) const {
    for (const ControlLabel& row : m_traits.labels) {
        if (controlName == row.id) {
            controlName = row.label;
            return true;
        }
    }
    return false;
}

// --- the content of the "midi-map" element ---

void GrooveMap::writeDeviceXml(XmlOutput& out, bool withValues) const {
    // A flag is expressed by the presence of its element, and the two sorts work in opposite ways:
    // the live script element is written when that mode is on, an option's element when that
    // option is off. readDeviceXml has to mirror this.
    for (const GrooveFlagElement& flag : m_traits.flags) {
        const bool write =
            flag.option == GrooveFlagElement::kLiveScriptMode ? m_liveScriptMode : !m_options[flag.option];
        if (write)
            out.emptyElement(flag.element);
    }
    writeTemplatePropertiesXml(*this, out);
    writeAssignmentMapXml(*this, out, withValues);
    for (const auto& collection : m_collections)
        writePageCollectionXml(*collection, out, withValues);
}

// Replaces the template's content with that of the element. Pages and settings are cleared first
// because the file states flags by presence alone, and an old value would otherwise survive a
// missing element. Unknown elements are passed over, and the result is true in any case.
bool GrooveMap::readDeviceXml(XmlNode element, bool withValues) {
    for (const auto& collection : m_collections)
        collection->clearPages();
    resetToDefaults();
    // These are the values that missing flag elements stand for: options on, live script mode off.
    m_options.fill(true);
    m_liveScriptMode = false;

    for (XmlNode child : element.children()) {
        // The test itself does work: a property element is read into the template here and needs
        // no further handling.
        if (child.type() != XmlNodeKind::Element || readPropertyXmlElement(*this, child))
            continue;
        const std::string_view name = child.name();
        bool taken = false;
        for (const GrooveFlagElement& flag : m_traits.flags) {
            if (name == flag.element) {
                if (flag.option == GrooveFlagElement::kLiveScriptMode)
                    m_liveScriptMode = true;
                else
                    m_options[flag.option] = false;
                taken = true;
                break;
            }
        }
        if (taken)
            continue;
        // Comes before the name comparisons, so such elements reach neither the own store nor a
        // collection.
        if (m_traits.skipColorColumnElements && name.size() >= 11 && name.substr(0, 11) == "colorColumn")
            continue;
        // The element that bears the template's own name holds the assignments of its own store.
        // The qualifier this-> is needed because the local variable hides the method.
        if (name == this->name()) {
            readAssignmentMapXml(*this, child, withValues);
            continue;
        }
        // The first collection with a matching name takes the element; without a match it is
        // ignored.
        for (const auto& collection : m_collections) {
            if (collection->name() == name) {
                readPageCollectionXml(*collection, child, withValues);
                break;
            }
        }
    }
    // Runs after the loop so that it overrides a port read from the file.
    if (m_traits.internalPortOnly)
        setProperty(TemplateProperty::ofUnsigned(PropertyKey::MidiPort, 1, 1));
    return true;
}

} // namespace OV::QHL2
