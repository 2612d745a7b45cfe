/*
 * Splits a keyboard event message into its entries and offers each to the page manager as a
 * button, wheel or encoder event. An entry that a page used is marked in ConsumedEntries, and the
 * others stay in the message.
 */
#include "OV/dawcontrol/hw/plenara_dirix/mk2/PageInput.h"

#include "OV/dawcontrol/hw/EventForwarding.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/DirixS_MK2.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"

namespace OV::dawcontrol::hw::plenara_dirix::mk2 {

namespace {

using QHL2::EventFrame;

// Offers each entry to the handler; the entries it used are removed when the handling ends.
template <class Offer> void offerEntries(QHL2::Message& message, Offer offer) {
    ConsumedEntries entries(message);
    // The count is read once and removal waits for the end, so the offsets stay right throughout
    // the loop.
    const std::size_t count = eventEntryCount(message);
    for (std::size_t entry = 0; entry < count; ++entry) {
        // Each entry is an id word followed by its value 4 bytes later; all three event kinds are
        // read with this same stride.
        const std::size_t at = EventFrame::kEntriesOffset + entry * EventFrame::kButtonEntrySize;
        if (offer(message.word(at), at + 4))
            entries.take(uint32_t(entry));
    }
}

} // namespace

// True means that the code was one of the three event kinds, even if no page used an entry.
bool routeEventsToPages(QHL2::Message& message, PDS2HardwarePageManager<DirixS_MK2>& pages) {
    switch (message.code()) {
    case QHL2::Codes::ButtonEvents:
        offerEntries(message, [&](uint32_t id, std::size_t value) {
            return pages.onPageButton(id, message.byteAt(value) != 0);
        });
        return true;
    case QHL2::Codes::WheelEvents:
        offerEntries(message,
                     [&](uint32_t id, std::size_t value) { return pages.onWheel(id, int32_t(message.word(value))); });
        return true;
    case QHL2::Codes::EncoderEvents:
        offerEntries(message, [&](uint32_t id, std::size_t value) {
            return pages.onEncoder(id, double(message.floatAt(value)));
        });
        return true;
    default:
        return false;
    }
}

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2
