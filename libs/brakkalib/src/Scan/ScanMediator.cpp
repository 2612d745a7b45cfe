/*
 * Exchanges strings and a state word between two processes through one shared memory section. The
 * data area is a stack: each entry is its payload followed by a 4-byte length word, so a reader
 * finds the newest entry by going down from the stack top. A sender pushes first and changes the
 * state afterwards; the release stores and acquire loads make the pushed bytes visible to whoever
 * sees the new state. The wait functions poll that state while checking that the section is whole
 * and the host still runs.
 */
#include "OV/BRAKKA/HOSTING/ScanMediator.h"

#include "OV/GP/StringUtils.h"
#include "platform/process/ProcessIds.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace OV::BRAKKA::HOSTING {

namespace Layout = ScanSectionLayout;

namespace {

constexpr std::size_t kMaxTestNameBytes = 64;
constexpr std::uint32_t kSizeEntryBytes = 4;
constexpr std::uint32_t kLengthWordBytes = 4;

std::atomic_ref<std::uint32_t> word(const std::uint8_t* section, std::uint32_t offset) {
    // Both words sit at 4-byte aligned offsets of a page-aligned view.
    return std::atomic_ref<std::uint32_t>(
        *reinterpret_cast<std::uint32_t*>(const_cast<std::uint8_t*>(section) + offset));
}

void setStackTop(std::uint8_t* section, std::uint32_t top) {
    word(section, Layout::kStackTopOffset).store(top, std::memory_order_release);
}

// Unaligned words of the data area.
std::uint32_t readDataWord(const std::uint8_t* section, std::uint64_t dataOffset) {
    // Entries have arbitrary lengths, so a length word can sit at an odd offset; memcpy reads it
    // without an alignment requirement.
    std::uint32_t value = 0;
    std::memcpy(&value, section + Layout::kDataOffset + dataOffset, sizeof value);
    return value;
}

void writeDataWord(std::uint8_t* section, std::uint64_t dataOffset, std::uint32_t value) {
    std::memcpy(section + Layout::kDataOffset + dataOffset, &value, sizeof value);
}

} // namespace

std::string scanSectionName() {
    // The environment variable replaces the default name. An empty or overlong name, or one with a
    // slash, gives an empty result, which openScanMediator treats as failure.
    if (const char* test = std::getenv("OV_SCAN_SECTION")) {
        const std::string_view name(test);
        if (name.empty() || name.size() > kMaxTestNameBytes || name.find('/') != std::string_view::npos)
            return {};
        return "/" + std::string(name);
    }
    // The user id in the name gives each user a separate section.
    return "/OVHosting_Plugin_Scan-" + std::to_string(Platform::effectiveUserId());
}

bool openScanMediator(ScanMediator& mediator) {
    const std::string name = scanSectionName();
    return !name.empty() && mediator.section.openPrivate(name, Layout::kSectionSize);
}

void closeScanMediator(ScanMediator& mediator) {
    mediator.section.close();
}

std::uint32_t mediatorState(const std::uint8_t* section) {
    return word(section, Layout::kStateOffset).load(std::memory_order_acquire);
}

bool mediatorStateIs(const std::uint8_t* section, std::uint32_t value) {
    return mediatorState(section) == value;
}

void writeMediatorState(std::uint8_t* section, std::uint32_t value) {
    word(section, Layout::kStateOffset).store(value, std::memory_order_release);
}

std::uint32_t mediatorStackTop(const std::uint8_t* section) {
    return word(section, Layout::kStackTopOffset).load(std::memory_order_acquire);
}

// Pushing "abc" at top 0 gives n = 4: the text and its terminator fill offsets 0 to 3, the length
// word 4 goes to offset 4 and the top becomes 8. When the entry does not fit, nothing is changed.
bool pushMediatorString(std::uint8_t* section, std::string_view bytes) {
    const std::uint64_t top = mediatorStackTop(section);
    const std::uint64_t n = std::uint64_t(bytes.size()) + 1;
    // The top comes from shared memory, so its range is checked before it is used. The sum is
    // taken in 64 bits and does not wrap.
    if (top > Layout::kDataCapacity || top + n > Layout::kPushLimit)
        return false;
    std::uint8_t* payload = section + Layout::kDataOffset + top;
    if (!bytes.empty())
        std::memcpy(payload, bytes.data(), bytes.size());
    payload[bytes.size()] = 0;
    writeDataWord(section, top + n, static_cast<std::uint32_t>(n));
    // Stored last, with release order, so a reader that sees the new top also sees the whole
    // entry.
    setStackTop(section, static_cast<std::uint32_t>(top + n + kLengthWordBytes));
    return true;
}

void answerMediatorFailure(std::uint8_t* section, std::string_view reason) {
    if (reason.size() > kMaxFailureReasonBytes) {
        reason = reason.substr(0, kMaxFailureReasonBytes);
        // Cut before a character, not inside one.
        while (!reason.empty() && (static_cast<unsigned char>(reason.back()) & 0xC0) == 0x80)
            reason.remove_suffix(1);
        // The loop above stops at a lead byte or a plain character. A lead byte is dropped as
        // well, so a cut reason that ends in a multi-byte character loses that character even when
        // it was complete.
        if (!reason.empty() && static_cast<unsigned char>(reason.back()) >= 0xC0)
            reason.remove_suffix(1);
    }
    // The push may fail for lack of room; the exit state is written regardless, so the host learns
    // of the end even without a reason.
    static_cast<void>(pushMediatorString(section, reason));
    writeMediatorState(section, EXIT_STATE);
}

// Reverses a push: with top 8 and a length word of 4 at offset 4, the entry starts at 0, out gets
// the three bytes before the terminator and the top returns to 0. On failure, out and the stack
// stay as they were.
bool popMediatorString(std::uint8_t* section, std::string& out) {
    const std::uint64_t top = mediatorStackTop(section);
    if (top < kLengthWordBytes || top > Layout::kDataCapacity)
        return false;
    const std::uint64_t n = readDataWord(section, top - kLengthWordBytes);
    // A zero length would make n - 1 wrap, and a length beyond the top would place the start
    // before the data area.
    if (n == 0 || n + kLengthWordBytes > top)
        return false;
    const std::uint64_t start = top - kLengthWordBytes - n;
    out.assign(reinterpret_cast<const char*>(section + Layout::kDataOffset + start), n - 1);
    setStackTop(section, static_cast<std::uint32_t>(start));
    return true;
}

// Takes two entries off the stack: a blob of N bytes and, above it, an entry that holds N. For a
// 5-byte text in a 9-byte blob the top is 21: the size entry takes 8 bytes and leaves 13, the
// blob's length word takes 4, and the blob starts at 0 with K = 5. The text is UTF-8 and is
// converted for the caller.
bool popMediatorWideString(std::uint8_t* section, std::u16string& out) {
    std::uint64_t top = mediatorStackTop(section);
    if (top < 2 * kLengthWordBytes || top > Layout::kDataCapacity)
        return false;
    // The size entry: a 4-byte payload holding N.
    if (readDataWord(section, top - kLengthWordBytes) != kSizeEntryBytes)
        return false;
    const std::uint64_t n = readDataWord(section, top - kLengthWordBytes - kSizeEntryBytes);
    top -= kLengthWordBytes + kSizeEntryBytes;
    // From here on a failure leaves the size entry popped; the stack is not restored.
    setStackTop(section, static_cast<std::uint32_t>(top));
    // Rules out an underflow in the start offset below.
    if (top < n + kLengthWordBytes)
        return false;
    // The blob: its own length word names the same N, and it holds the byte count K and K bytes.
    if (readDataWord(section, top - kLengthWordBytes) != n || n < sizeof(std::uint32_t))
        return false;
    const std::uint64_t start = top - kLengthWordBytes - n;
    const std::uint64_t k = readDataWord(section, start);
    setStackTop(section, static_cast<std::uint32_t>(start));
    // K may be smaller than the room in the blob, but must not reach past it. The blob is already
    // popped at this point.
    if (k > n - sizeof(std::uint32_t))
        return false;
    const std::string_view text(reinterpret_cast<const char*>(section + Layout::kDataOffset + start + 4), k);
    try {
        out = GP::toUtf16(text);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Sleeps for the given interval, whatever its length; a zero or negative one returns at once. The
// loop goes back to sleep if it wakes early, and the result is 1 in each case.
int waitOneMillisecond(std::chrono::nanoseconds poll) {
    const auto deadline = std::chrono::steady_clock::now() + poll;
    while (std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_until(deadline);
    return 1;
}

namespace {

enum class WaitEnd { Changed, LimitReached, Ended };

// Polls while the state word holds the value (10 counts as a change), up to the limit of polls; Ended when the
// section lost its bytes or the host is gone.
WaitEnd waitWhileState(const std::uint8_t* section, std::uint32_t value, std::uint32_t limit,
                       const MediatorPolling& polling) {
    // A limit of 0 ends at once with LimitReached, without looking at the state.
    for (std::uint32_t polls = 0; polls < limit; ++polls) {
        if (!polling.isSectionWhole())
            return WaitEnd::Ended;
        const std::uint32_t state = mediatorState(section);
        // Read before the host is checked, so a change that the host made just before it ended
        // still counts as a change.
        if (state != value || state == EXIT_STATE)
            return WaitEnd::Changed;
        if (!polling.isHostAlive())
            return WaitEnd::Ended;
        waitOneMillisecond(polling.poll);
    }
    return WaitEnd::LimitReached;
}

} // namespace

bool setStateAndWait(std::uint8_t* section, std::uint32_t value, const MediatorPolling& polling) {
    if (!polling.isSectionWhole())
        return false;
    writeMediatorState(section, value);
    // The exit state is not waited on, since it ends the exchange. For other values only a change
    // is a success.
    return value == EXIT_STATE || waitWhileState(section, value, kReadyPollLimit, polling) == WaitEnd::Changed;
}

bool setStateAndWaitFor(std::uint8_t* section, std::uint32_t value, std::uint32_t limit,
                        const MediatorPolling& polling) {
    if (!polling.isSectionWhole())
        return false;
    writeMediatorState(section, value);
    // Reaching the limit is reported as success here, so the caller must read the state again to
    // learn whether it changed.
    return waitWhileState(section, value, limit, polling) != WaitEnd::Ended;
}

bool setStateAndWaitFor(std::uint8_t* section, std::uint32_t value, std::uint32_t limit,
                        std::chrono::nanoseconds poll) {
    // Only the poll interval is set; the other polling members keep their defaults.
    MediatorPolling polling;
    polling.poll = poll;
    return setStateAndWaitFor(section, value, limit, polling);
}

} // namespace OV::BRAKKA::HOSTING
