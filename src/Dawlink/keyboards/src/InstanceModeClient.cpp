/*
 * Keeps the list of software instances the keyboard can be switched to, with a cursor on one of
 * them. A change notice or the focus makes refreshInstances() ask the server for its clients,
 * filter and sort them, and publish the result to the instance page. The page moves the cursor and
 * asks for a load, which sends the chosen client number to the server. List, cursor and
 * application client number are shared with the page, so they are read and written under
 * m_instanceLock, while the requests sent here go out without it.
 */
#include "OV/dawcontrol/hw/plenara_dirix/mk2/InstanceModeClient.h"

#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/ClientCreators.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/DirixS_MK2.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/KeyboardPages.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/PageInput.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/ServerTrace.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace OV::dawcontrol::hw::plenara_dirix::mk2 {

namespace {

using QHL2::makeFourCC;
using QHL2::Message;
using QHL2::WordFrame;

constexpr uint32_t kListKey = makeFourCC('I', 'N', 'S', 'T');
constexpr uint32_t kListChanged = makeFourCC('U', 'p', 'd', 't');
constexpr uint32_t kClientNumberByIndex = QHL2::makeCode('c', 'g', 'I');
constexpr const char* kInstanceLogChannel = "Dlnk.pds2";
// Client names made by the maker's plug-in host: the mark, two characters, then the instance's own name.
constexpr std::string_view kPrefixedNameMark = "OVPB";
constexpr std::size_t kPrefixedNameLength = 6;

// A word question to the server: the subject at 16, the answer at 20.
std::optional<uint32_t> askWord(const QHL2::SERVER::InternalClient& client, uint32_t code, uint32_t subject) {
    Message request(code);
    request.setRequestSize(WordFrame::kSubjectSize);
    request.setWord(WordFrame::kSubjectOffset, subject);
    request.setReply(WordFrame::kValueOffset, WordFrame::kWordSize);
    // After a failed send the answer field holds nothing usable, so the caller gets nullopt and
    // can tell this from an answer of zero.
    if (!client.sendToServer(request))
        return std::nullopt;
    return request.word(WordFrame::kValueOffset);
}

} // namespace

// The owner alone is not enough: the serial must equal the number the server listed, which ties
// the properties to that one client.
bool isListedInstance(const QHL2::SERVER::ClientProperties& properties, uint32_t clientNumber) {
    return (isKeyboardSoftware(properties.owner) || isGrooveBoxSoftware(properties.owner)) &&
           properties.serial == clientNumber;
}

ClientInstance instanceEntry(const QHL2::SERVER::ClientProperties& properties, uint32_t clientNumber) {
    ClientInstance entry;
    entry.clientId = int32_t(clientNumber);
    entry.name = properties.name;
    // The full name is kept here for filtering and sorting, because listedInstances() may shorten
    // name for display.
    entry.secondText = properties.name;
    // The keyboard software is tested first and becomes kind 2, the value by which
    // listedInstances() drops it when a DAW is present.
    entry.kind = isKeyboardSoftware(properties.owner) ? 2 : isGrooveBoxSoftware(properties.owner) ? 1 : 0;
    entry.state = properties.transport == 0 ? 1 : properties.transport == 1 ? 2 : 0;
    return entry;
}

InstanceModeClient::InstanceModeClient(DirixS_MK2& controller)
    : InternalClient(kOwner, kClientCode, kInstanceModeClientName), m_controller(controller) {
    m_properties.type = kType;
    m_properties.flags = kFlags;
    m_pageHandles.emplace_back(controller.hardwarePageManager().addPage(std::make_unique<pages::InstanceSelection>(
        controller.controllerHandle(), *this, controller.speechAssistance())));
}

InstanceModeClient::~InstanceModeClient() {
    {
        const std::lock_guard lock(m_instanceLock);
        m_instances.clear();
    }
    // The page reads the list and its lock through a reference to this client, so its handle is
    // dropped here, while both members still exist. The lock is already released, since the page
    // takes it itself.
    m_pageHandles.clear();
}

void InstanceModeClient::handleMessage(Message& message) {
    if (message.code() == QHL2::Codes::ValueChangedU) {
        // The size test comes first, so the two words are read only from a message long enough to
        // hold both. Other value changes end here as well and do not reach the pages.
        if (message.requestSize() >= WordFrame::kSubjectValueSize &&
            message.word(WordFrame::kSubjectOffset) == kListKey &&
            message.word(WordFrame::kValueOffset) == kListChanged)
            refreshInstances();
        return;
    }
    // Events and the focus notice count while this client holds the keyboard: one that reaches it after a button
    // gave the keyboard to another client would show the instance page in that client's mode.
    const bool focused = m_controller.whileFocused(kType, [&] {
        if (routeEventsToPages(message, m_controller.hardwarePageManager()))
            return;
        if (message.code() == QHL2::Codes::FocusState && message.isTrue()) {
            m_controller.showPage(kPageInstanceSelection);
            // The list is renewed before the announcement, whose text depends on whether there are
            // instances.
            refreshInstances();
            if (m_controller.takeInstanceAnnouncement())
                m_controller.hardwarePageManager().announceCurrentPage();
        }
    });
    if (!focused && message.code() == QHL2::Codes::FocusState && message.isTrue())
        static_cast<void>(m_controller.takeInstanceAnnouncement()); // the switch it was for is over
}

std::optional<uint32_t> InstanceModeClient::numberOfClients() {
    const std::optional<uint32_t> count = askWord(*this, QHL2::Codes::GetValueU, QHL2::FourCC::ClientCount);
    if (!count) {
        serverTrace(QHL2::SERVER::kTraceWarning, kInstanceLogChannel,
                    "%s: InstanceModeClient::numberOfClients(): Could not retrieve the number of clients\n");
    }
    return count;
}

std::optional<std::pair<uint32_t, std::string>> InstanceModeClient::listedClient(uint32_t index) {
    const std::optional<uint32_t> number = askWord(*this, kClientNumberByIndex, index);
    if (!number)
        return std::nullopt;
    // The name is asked for with the client number from the first answer, not with the index. If
    // either request fails, the caller gets nothing for this index.
    Message nameRequest;
    nameRequest.initReplyString(QHL2::Codes::ClientNameByIndex);
    nameRequest.setRequestSize(WordFrame::kSubjectSize);
    nameRequest.setWord(WordFrame::kSubjectOffset, *number);
    if (!sendToServer(nameRequest))
        return std::nullopt;
    return std::make_pair(*number, nameRequest.stringField());
}

std::vector<ClientInstance> listedInstances(std::vector<ClientInstance> entries,
                                            const std::vector<std::string>& clientNames) {
    constexpr std::array<std::string_view, 4> kDawNames = {"Ableton Live", "Apple Logic Pro", "Steinberg Cubase",
                                                           "Generic DAW"};
    const auto isOneOf = [](const auto& names, std::string_view name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    // DAW names must match exactly, and they are looked for among all client names, since a DAW
    // need not be one of the entries.
    const bool dawPresent = std::any_of(clientNames.begin(), clientNames.end(),
                                        [&](const std::string& name) { return isOneOf(kDawNames, name); });
    std::erase_if(entries, [&](const ClientInstance& entry) {
        return isOneOf(kOwnClientNames, entry.secondText) || (dawPresent && entry.kind == 2);
    });
    for (ClientInstance& entry : entries) {
        // The prefix is cut from the displayed name only: "OVPBxxPiano" becomes "Piano", and
        // "OVPBxx", with nothing after its six characters, becomes empty.
        if (entry.name.starts_with(kPrefixedNameMark))
            entry.name = entry.name.size() > kPrefixedNameLength ? entry.name.substr(kPrefixedNameLength) : "";
    }
    // Sorting uses the full name, so prefixed entries stay grouped by prefix. Entries with equal
    // names keep the order in which the server listed them.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ClientInstance& a, const ClientInstance& b) { return a.secondText < b.secondText; });
    return entries;
}

void InstanceModeClient::refreshInstances() {
    const std::optional<uint32_t> count = numberOfClients();
    if (!count)
        return;
    std::vector<ClientInstance> found;
    std::vector<std::string> names;
    for (uint32_t index = 0; index < *count; ++index) {
        // A client can vanish between the count and this question; its index is skipped and the
        // rest are still listed.
        const std::optional<std::pair<uint32_t, std::string>> listed = listedClient(index);
        if (!listed)
            continue;
        const uint32_t number = listed->first;
        names.push_back(listed->second);
        std::optional<ClientInstance> entry;
        // The search runs for its side effect: the callback copies the matching properties into
        // entry, which stays empty for clients that are not instances.
        static_cast<void>(m_controller.findClient([&](const QHL2::SERVER::ClientProperties& properties) {
            if (!isListedInstance(properties, number))
                return false;
            entry = instanceEntry(properties, number);
            return true;
        }));
        if (entry)
            found.push_back(std::move(*entry));
    }
    std::vector<ClientInstance> rebuilt = listedInstances(std::move(found), names);
    ClientInstances shown;
    {
        const std::lock_guard lock(m_instanceLock);
        m_applicationClientCode = m_controller.applicationClientCode();
        m_instances = std::move(rebuilt);
        // The cursor goes to the application's client if it is listed, else to the first entry.
        // With entries 7 and 9, an application number of 9 selects 9, and 3 selects 7. An empty
        // list leaves the old id, which cursorLocked() then fails to find.
        if (!m_instances.empty()) {
            const bool listed = std::any_of(m_instances.begin(), m_instances.end(), [&](const ClientInstance& entry) {
                return entry.clientId == m_applicationClientCode;
            });
            m_selectedInstanceId = listed ? m_applicationClientCode : m_instances.front().clientId;
        }
        shown = listLocked();
    }
    // The copy taken under the lock is published after its release, so the page manager is not
    // called with the list locked.
    m_controller.hardwarePageManager().context().setPageValue(kPageInstanceSelection, kClientInstances, shown);
}

// The caller must hold m_instanceLock. List, cursor and application number are copied together, so
// a reader gets values that belong together.
ClientInstances InstanceModeClient::listLocked() const {
    return {m_instances, m_selectedInstanceId, m_applicationClientCode};
}

ClientInstances InstanceModeClient::instanceList() const {
    const std::lock_guard lock(m_instanceLock);
    return listLocked();
}

// The caller must hold m_instanceLock. The position is searched anew from the id, and there is
// none when the list is empty or the id is no longer in it.
std::optional<std::size_t> InstanceModeClient::cursorLocked() const {
    const auto found = std::find_if(m_instances.begin(), m_instances.end(), [&](const ClientInstance& entry) {
        return entry.clientId == m_selectedInstanceId;
    });
    if (found == m_instances.end())
        return std::nullopt;
    return std::size_t(found - m_instances.begin());
}

bool InstanceModeClient::selectNextInstance() {
    const std::lock_guard lock(m_instanceLock);
    const std::optional<std::size_t> cursor = cursorLocked();
    // There is no wrap-around: at the last entry, or without a cursor, nothing changes and false
    // tells the page that the cursor stayed.
    if (!cursor || *cursor + 1 >= m_instances.size())
        return false;
    m_selectedInstanceId = m_instances[*cursor + 1].clientId;
    return true;
}

bool InstanceModeClient::selectPreviousInstance() {
    const std::lock_guard lock(m_instanceLock);
    const std::optional<std::size_t> cursor = cursorLocked();
    if (!cursor || *cursor == 0)
        return false;
    m_selectedInstanceId = m_instances[*cursor - 1].clientId;
    return true;
}

// True means that an entry was under the cursor and a request was made, not that the server
// carried it out.
bool InstanceModeClient::loadSelectedInstance() {
    uint32_t selected = 0;
    {
        const std::lock_guard lock(m_instanceLock);
        if (!cursorLocked())
            return false;
        selected = uint32_t(m_selectedInstanceId);
    }
    // Sent after the instance lock: the focus change it makes stops the page manager's output, which waits for the
    // page-list lock, under which the instance page reads the list.
    Message request(QHL2::Codes::SetValueU);
    request.setRequestSize(WordFrame::kSubjectValueSize);
    // No reply bytes are asked for, as nothing is read back from this request.
    request.setReply(WordFrame::kSubjectOffset, 0);
    request.setWord(WordFrame::kSubjectOffset, QHL2::FourCC::AtClients);
    request.setWord(WordFrame::kValueOffset, selected);
    static_cast<void>(sendToServer(request)); // a server that is going away answers nothing; the list stays
    return true;
}

std::vector<ClientInstance> InstanceModeClient::instances() const {
    const std::lock_guard lock(m_instanceLock);
    return m_instances;
}

std::size_t InstanceModeClient::instanceCount() const {
    const std::lock_guard lock(m_instanceLock);
    return m_instances.size();
}

int32_t InstanceModeClient::selectedInstanceId() const {
    const std::lock_guard lock(m_instanceLock);
    return m_selectedInstanceId;
}

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2
