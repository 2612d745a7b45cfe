#pragma once

// Reading what the shared test hardware server received, for the proxy and subscription tests.

#include "OV/TestSupport/IPCTestSupport.h"
#include "OV/TestSupport/TestHardwareServer.h"

#include "OV/QHL2/Message.h"

#include <string>
#include <vector>

namespace OV::QHL2::Testing {

inline IPCTesting::TestServerOptions serverOptions(const char* port, uint32_t protocol = 3,
                                                   uint32_t attachStatus = FourCC::True) {
    IPCTesting::TestServerOptions options;
    options.mainPortName = port;
    options.protocol = protocol;
    options.attachStatus = attachStatus;
    return options;
}

// The last attach or subscribe request the server received.
inline Message lastAttachRequest(const IPCTesting::TestHardwareServer& server) {
    Message found;
    for (const auto& r : server.received()) {
        if (r.code() == Codes::AttachDevice || r.code() == Codes::SubscribeArrivals)
            found = r.record();
    }
    return found;
}

// The messages the server received on the client's request pipe ("Request") or MIDI pipe ("RequestMidi"), without
// the confirmation of the handshake.
inline std::vector<Message> receivedOn(const IPCTesting::TestHardwareServer& server, const std::string& suffix) {
    std::vector<Message> out;
    for (const auto& r : server.received()) {
        const bool onPipe =
            r.pipe.size() >= suffix.size() && r.pipe.compare(r.pipe.size() - suffix.size(), suffix.size(), suffix) == 0;
        if (onPipe && r.code() != Codes::ConfirmConnection)
            out.push_back(r.record());
    }
    return out;
}

} // namespace OV::QHL2::Testing
