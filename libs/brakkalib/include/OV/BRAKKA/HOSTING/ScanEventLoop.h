#pragma once

// The scanner's server side of the scan mediator: waits for the host's requests in the mapped section, discovers
// the plug-ins of a file or validates a stored descriptor with the hosting library, and answers with a serialised
// plug-in collection. It owns nothing: the section belongs to the caller's mediator handle.

#include "OV/BRAKKA/HOSTING/ScanMediator.h"
#include "OV/HOSTING/PluginRecords.h"

#include <cstdint>
#include <memory>
#include <string>

namespace OV::BRKCOMMON::HOSTING {
class PluginCollection;
}

namespace OV::BRAKKA::HOSTING {

class RequestDeadline;

// The identity VST2 plug-ins see while the scanner discovers them.
OV::HOSTING::HostIdentity scannerHostIdentity();

class ScanEventLoop {
public:
    // The polling's hostAlive, when empty, becomes "the parent process is the one that started the loop".
    explicit ScanEventLoop(std::uint8_t* section, MediatorPolling polling = {});
    ~ScanEventLoop();
    ScanEventLoop(const ScanEventLoop&) = delete;
    ScanEventLoop& operator=(const ScanEventLoop&) = delete;

    // True when the host ended the exchange (10); false after the idle limit (11 written) or a failed request.
    bool runScanEventLoop();
    // Handles the request in the state word; false ends the exchange.
    bool dispatchEvent();
    bool handleDiscoverRequest();
    bool handleValidateRequest();

private:
    // Pushes the answer and waits until the host takes its turn. An answer the stack cannot hold fails the request:
    // answered with its reason (answerMediatorFailure), false.
    bool answer(const std::string& bytes, std::uint32_t resultState);
    // Logs that the section no longer holds its bytes; false.
    static bool sectionLost();

    // Runs the plug-in work within the request's time limit; false when the limit passed first.
    bool withinTimeLimit(const std::function<void()>& work);

    std::uint8_t* m_section;
    MediatorPolling m_polling;
    std::unique_ptr<RequestDeadline> m_deadline;
};

// The collection read from a serialised archive; false (WARN logged for an archive error) when it does not read.
bool readCollectionFromString(OV::BRKCOMMON::HOSTING::PluginCollection& collection, const std::string& bytes);
// The collection's archive; false (WARN logged for an archive error, out left empty) when it does not write.
bool writeCollectionToString(const OV::BRKCOMMON::HOSTING::PluginCollection& collection, std::string& out);

} // namespace OV::BRAKKA::HOSTING
