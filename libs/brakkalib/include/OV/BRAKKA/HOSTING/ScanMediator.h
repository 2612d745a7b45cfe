#pragma once

// The scanner's side of the scan mediator: a shared-memory section that the plug-in host creates, holding a 32-bit
// state word and a stack of length-suffixed blobs. The two processes take turns: one pushes its data and writes a
// state value, the other polls the state word, pops the data and answers the same way.
//
// Layout (all integers unsigned 32-bit little-endian): the state word at 0, the blob stack's data area of 102400
// bytes at 4, the stack top (bytes of the data area in use) at 102404; the section holds at least 103424 bytes. Each
// stack entry is its payload followed by a length word holding the payload's size; entries and length words sit at
// any byte offset. The state word and the stack top are read with acquire and written with release ordering, so a
// value written by the other process is seen at the next read and the bytes it covers with it.

#include "platform/mmap/SharedMemorySection.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace OV::BRAKKA::HOSTING {

// The state values. The scanner writes 3, 5, 8, 10 and 11; the host 4, 7, 10 and 12.
enum ScanState : std::uint32_t {
    READY_STATE = 3,
    VALIDATE_REQUEST_STATE = 4,
    VALIDATE_RESULT_STATE = 5,
    DISCOVER_REQUEST_STATE = 7,
    DISCOVER_RESULT_STATE = 8,
    EXIT_STATE = 10,
    TIMEOUT_STATE = 11,
    DISCARD_STRING_STATE = 12,
};

namespace ScanSectionLayout {
inline constexpr std::uint32_t kStateOffset = 0;
inline constexpr std::uint32_t kDataOffset = 4;
inline constexpr std::uint32_t kDataCapacity = 102400;
inline constexpr std::uint32_t kStackTopOffset = 102404;
inline constexpr std::uint32_t kSectionSize = 103424;
// A push fits while stack top + payload size stays at most this.
inline constexpr std::uint32_t kPushLimit = 102395;
} // namespace ScanSectionLayout

// The idle limit of a wait for the host, in polls: for a request, and for the host's turn after a result.
inline constexpr std::uint32_t kReadyPollLimit = 30000;
// One poll: the steady clock's now plus this.
inline constexpr std::chrono::microseconds kDefaultPoll{1000};
// The most time the plug-in work of one request may take: far beyond what loading a plug-in takes, and as long as a
// host waits for an answer by default.
inline constexpr std::chrono::seconds kDefaultRequestTimeLimit{120};

// The section's name: "/OVHosting_Plugin_Scan-<uid>" for the effective user, or "/" and the value of OV_SCAN_SECTION
// when that is set (tests): a name without "/" of 1 to 64 bytes; any other value gives the empty text (no section).
std::string scanSectionName();

// The mediator handle: the mapped section, or nothing.
struct ScanMediator {
    Platform::SharedMemorySection section;
    std::uint8_t* view() const { return section.data(); }
};

// Opens the host's section by scanSectionName() and maps its first 103424 bytes. False, holding nothing, when it does
// not exist, is not a private section of this user or is too small.
bool openScanMediator(ScanMediator& mediator);
// Unmaps and closes what is held.
void closeScanMediator(ScanMediator& mediator);

// Operations on the mapped section (its first byte).
bool mediatorStateIs(const std::uint8_t* section, std::uint32_t value);
std::uint32_t mediatorState(const std::uint8_t* section);
// A plain write of the state word.
void writeMediatorState(std::uint8_t* section, std::uint32_t value);
std::uint32_t mediatorStackTop(const std::uint8_t* section);

// Pushes the bytes and a NUL with the length word bytes + 1. False, changing nothing, when the stack top is beyond
// the data area or stack top + bytes + 1 > 102395.
bool pushMediatorString(std::uint8_t* section, std::string_view bytes);
// Answers a request that failed while the scanner can still answer: its reason (UTF-8 text, cut to
// kMaxFailureReasonBytes) pushed as a string entry, then 10 written. So a host tells the outcomes apart by the state
// word and the stack: a result state with the answer; 10 with a string entry after a request, the failure and why;
// 10 on an empty stack, the end of the exchange; the request's own state left behind by an ended scanner, a crash.
// When the reason cannot be pushed (the stack top is broken), 10 alone is written.
inline constexpr std::size_t kMaxFailureReasonBytes = 1024;
void answerMediatorFailure(std::uint8_t* section, std::string_view reason);
// Pops the newest entry as a string entry (its final byte dropped). False when the stack is empty, the stack top is
// beyond the data area, or the length word is 0 or does not fit the bytes in use; the stack is then unchanged.
bool popMediatorString(std::uint8_t* section, std::string& out);
// Pops a path request: the newest entry is a 4-byte size N (its length word 4), below it a blob of N bytes (its
// length word N) holding a 32-bit byte count K and K bytes of UTF-8. False when the stack is short, a length word
// does not match, K does not fit in N or the text is not valid UTF-8. Once N is read the size entry stays consumed;
// once the blob's bytes are taken the blob is consumed too.
bool popMediatorWideString(std::uint8_t* section, std::u16string& out);

// How the waits poll: the length of one poll, a test of the host that ends a wait when it fails, and a test of the
// section that comes before each access after a wait (the host may shrink the section, and a page past its end
// ends the process with SIGBUS when touched). Empty tests pass.
//
// A request whose plug-in work passes the time limit has failed: requestTimedOut runs on another thread while the
// work still holds the scanner's (the program writes 10 and ends itself, status 4); once the work returns, the request
// ends without an answer.
struct MediatorPolling {
    std::chrono::nanoseconds poll = kDefaultPoll;
    std::function<bool()> hostAlive;
    std::function<bool()> sectionWhole;
    std::chrono::nanoseconds requestTimeLimit = kDefaultRequestTimeLimit;
    std::function<void()> requestTimedOut;

    bool isHostAlive() const { return !hostAlive || hostAlive(); }
    bool isSectionWhole() const { return !sectionWhole || sectionWhole(); }
};

// One poll: waits until the steady clock reaches now + poll. Answers 1.
int waitOneMillisecond(std::chrono::nanoseconds poll = kDefaultPoll);
// Writes the value; unless it is 10, polls until the state word differs from it. True when it did (or the value was
// 10); false when the host stayed silent for kReadyPollLimit polls, when polling.hostAlive answered false first,
// or when the section no longer holds its bytes (nothing is written then).
bool setStateAndWait(std::uint8_t* section, std::uint32_t value, const MediatorPolling& polling = {});
// Writes the value; then, before each poll, stops when the state word differs from it or reads 10, and after the
// limit of polls. False, ending the wait, when polling.hostAlive answers false or the section no longer holds its
// bytes (nothing is written or read then); true otherwise.
bool setStateAndWaitFor(std::uint8_t* section, std::uint32_t value, std::uint32_t limit,
                        const MediatorPolling& polling);
bool setStateAndWaitFor(std::uint8_t* section, std::uint32_t value, std::uint32_t limit,
                        std::chrono::nanoseconds poll = kDefaultPoll);

} // namespace OV::BRAKKA::HOSTING
