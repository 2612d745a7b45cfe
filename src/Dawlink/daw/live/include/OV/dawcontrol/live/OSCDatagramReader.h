#pragma once

// Reading one received OSC datagram, and the log of the datagrams dropped as malformed.
//
// A bundle is walked whole before any of it is read: every element size must be positive, a multiple of four and
// within the bundle, so that each step moves the walk forward and stays inside the datagram. The walk of oscpack's
// own bundle reader is not used for that reason: a size of -4 passes its checks and leaves it in place for ever.

#include <oscpack/osc/OscReceivedElements.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace OV::dawcontrol::live {

using OSCMessageHandler = std::function<void(const osc::ReceivedMessage&)>;

// Hands the datagram's messages to the handler in order: the datagram itself when it is a message; a bundle's own
// messages otherwise (nested bundles skipped unread, time tags ignored). A bundle whose walk fails the checks above
// throws osc::MalformedBundleException before anything is handed over. A malformed message throws oscpack's
// exception when it is reached (the messages before it have been handed over), and so does the handler's own.
void readOscDatagram(const char* data, std::size_t size, const OSCMessageHandler& handler);

// The warnings about dropped datagrams, on one channel: the first datagram of a burst with its reason, and once the
// burst is over (a quiet second since its last datagram) one line with how many more it held. A flood of malformed
// datagrams writes two lines, not one a datagram.
class DroppedDatagramLog {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kQuietInterval = std::chrono::seconds(1);

    // The channel and the function named in the lines.
    DroppedDatagramLog(const char* channel, const char* where) : m_channel(channel), m_where(where) {}

    // One dropped datagram: its kind of failure ("osc::Exception") and the reason.
    void dropped(const char* kind, const char* reason, Clock::time_point now);
    // Ends a burst whose last datagram is a quiet interval old; called after every drain.
    void idle(Clock::time_point now);

    bool inBurst() const { return m_inBurst; }

private:
    const char* m_channel;
    const char* m_where;
    bool m_inBurst = false;
    uint64_t m_moreInBurst = 0;
    Clock::time_point m_lastDropped{};
};

} // namespace OV::dawcontrol::live
