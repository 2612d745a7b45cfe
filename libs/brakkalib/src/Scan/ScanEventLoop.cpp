/*
 * Serves scan requests that a host process places in shared memory. The loop publishes the ready
 * state, waits for the host to change it and dispatches on the new state; a handler pops its
 * argument from the section's stack, runs the plug-in work, mostly under a time limit, and pushes
 * an archived collection back as the answer. A failed request ends the loop, which then returns
 * false. The two collection functions at the end turn archive exceptions into a false result.
 */
#include "OV/BRAKKA/HOSTING/ScanEventLoop.h"

#include "OV/BRAKKA/Logger.h"
#include "OV/BRKCOMMON/HOSTING/PluginArchive.h"
#include "OV/BRKCOMMON/HOSTING/PluginCollection.h"
#include "OV/GP/StringUtils.h"
#include "OV/HOSTING/PluginDescriptor.h"
#include "OV/HOSTING/PluginDiscovery.h"
#include "RequestDeadline.h"
#include "platform/process/ProcessIds.h"

#include <boost/archive/archive_exception.hpp>

namespace OV::BRAKKA::HOSTING {

using OV::BRKCOMMON::HOSTING::PluginCollection;

namespace {

void logArchiveException(const boost::archive::archive_exception& error) {
    OV_BRAKKA_LOG(LOG_WARN, "Caught boost::archive::archive_exception (" + std::string(error.what()) + ")");
}

} // namespace

OV::HOSTING::HostIdentity scannerHostIdentity() {
    return {"OV FxcensusApp", 0};
}

ScanEventLoop::ScanEventLoop(std::uint8_t* section, MediatorPolling polling)
    : m_section(section), m_polling(std::move(polling)) {
    if (!m_polling.hostAlive) {
        // The host that started the scanner is its parent; when it ends, the scanner is handed to another process.
        m_polling.hostAlive = [parent = Platform::parentProcessId()] { return Platform::parentProcessId() == parent; };
    }
    m_deadline = std::make_unique<RequestDeadline>(m_polling.requestTimeLimit, m_polling.requestTimedOut);
}

ScanEventLoop::~ScanEventLoop() = default;

// The work runs on the calling thread and is not interrupted here. If it returns after the limit
// passed, the result is false and the caller drops what was collected.
bool ScanEventLoop::withinTimeLimit(const std::function<void()>& work) {
    m_deadline->arm();
    work();
    if (m_deadline->disarm())
        return true;
    OV_BRAKKA_LOG(LOG_ERROR, "ScanEventLoop: the plug-in's work passed the request's time limit: the request fails");
    return false;
}

// Returns true only after the exit state was seen. A lost section, a host that is gone, a wait
// without a request and a failed dispatch all return false.
bool ScanEventLoop::runScanEventLoop() {
    for (;;) {
        // Checked before the state word is read, because touching mapped memory whose backing was
        // cut off can kill the process.
        if (!m_polling.isSectionWhole())
            return sectionLost();
        if (mediatorStateIs(m_section, EXIT_STATE))
            break;
        // The wait fails for a lost section or a missing host; asking again tells the two apart,
        // so that only the first is logged.
        if (!setStateAndWaitFor(m_section, READY_STATE, kReadyPollLimit, m_polling))
            return m_polling.isSectionWhole() ? false : sectionLost(); // or the host is gone
        const std::uint32_t state = mediatorState(m_section);
        if (state == EXIT_STATE)
            break;
        // The wait also succeeds when its polls run out. A state that is still ready therefore
        // means that no request came, and the timeout state tells the host that the scanner
        // stopped listening.
        if (state == READY_STATE) {
            writeMediatorState(m_section, TIMEOUT_STATE);
            return false;
        }
        if (!dispatchEvent())
            return false;
    }
    return true;
}

bool ScanEventLoop::dispatchEvent() {
    const std::uint32_t state = mediatorState(m_section);
    switch (state) {
    case DISCARD_STRING_STATE: {
        std::string dropped;
        if (!popMediatorString(m_section, dropped))
            return false;
        // The ready state is published only after the pop, so the host does not see it while the
        // string is still on the stack.
        writeMediatorState(m_section, READY_STATE);
        return true;
    }
    case VALIDATE_REQUEST_STATE:
        return handleValidateRequest();
    case DISCOVER_REQUEST_STATE:
        return handleDiscoverRequest();
    // The host may switch to exit between the loop's read and this one; the loop's next turn then
    // ends normally.
    case EXIT_STATE:
        return true;
    default:
        OV_BRAKKA_LOG(LOG_ERROR, "ScanEventLoop::dispatchEvent: unknown state " + std::to_string(state));
        return false;
    }
}

bool ScanEventLoop::handleDiscoverRequest() {
    std::u16string path;
    if (!popMediatorWideString(m_section, path))
        return false;
    PluginCollection collection;
    const bool inTime = withinTimeLimit([&] {
        for (auto& descriptor :
             OV::HOSTING::discoverPluginsInFile(std::filesystem::path(GP::toUtf8(path)), scannerHostIdentity()))
            collection.insert(std::move(descriptor));
    });
    // Nothing is pushed for a late result, and the false return ends the loop.
    if (!inTime)
        return false;
    std::string bytes;
    writeCollectionToString(collection, bytes);
    return answer(bytes, DISCOVER_RESULT_STATE);
}

bool ScanEventLoop::handleValidateRequest() {
    std::string request;
    if (!popMediatorString(m_section, request))
        return false;
    PluginCollection stored;
    // An archive that cannot be read and one without descriptors are refused alike, so begin()
    // below is valid.
    if (!readCollectionFromString(stored, request) || stored.empty())
        return false;
    // Only the first descriptor of the request is looked at; further ones are ignored.
    const auto descriptor = *stored.begin();
    PluginCollection result;
    // A VST3 descriptor is sent back unchanged, without plug-in work and so without the time
    // limit. For other formats the answer holds whatever revalidation yields, which may be no
    // descriptor or several.
    if (descriptor->formatName() == "VST3") {
        result.insert(descriptor);
    } else if (!withinTimeLimit([&] {
                   for (auto& validated : OV::HOSTING::revalidateDescriptor(*descriptor))
                       result.insert(std::move(validated));
               })) {
        return false;
    }
    std::string bytes;
    writeCollectionToString(result, bytes);
    return answer(bytes, VALIDATE_RESULT_STATE);
}

bool ScanEventLoop::sectionLost() {
    OV_BRAKKA_LOG(LOG_ERROR, "ScanEventLoop: the host shrank the shared memory: the exchange ends");
    return false;
}

bool ScanEventLoop::answer(const std::string& bytes, std::uint32_t resultState) {
    // Plug-in work may have run since the last check, and the section may have shrunk in the
    // meantime.
    if (!m_polling.isSectionWhole())
        return sectionLost();
    // A push that does not fit leaves the stack as it was, so the short reason can go where the
    // result would have gone.
    if (!pushMediatorString(m_section, bytes)) {
        const std::string reason =
            "the result of " + std::to_string(bytes.size()) + " bytes does not fit the shared memory";
        OV_BRAKKA_LOG(LOG_ERROR, "ScanEventLoop: " + reason + ": the request fails");
        answerMediatorFailure(m_section, reason);
        return false;
    }
    // Waits for the host to move on from the result state. Running out of polls counts as a
    // failure here, unlike in the loop's wait for a request.
    return setStateAndWait(m_section, resultState, m_polling);
}

bool readCollectionFromString(PluginCollection& collection, const std::string& bytes) {
    try {
        OV::BRKCOMMON::HOSTING::unarchivePluginCollection(bytes, collection);
        return true;
    } catch (const boost::archive::archive_exception& error) {
        logArchiveException(error);
    } catch (...) {
    }
    // A failed read may have inserted some descriptors already; the caller gets an empty
    // collection instead of part of one.
    collection.clear();
    return false;
}

bool writeCollectionToString(const PluginCollection& collection, std::string& out) {
    try {
        out = OV::BRKCOMMON::HOSTING::archivePluginCollection(collection);
        return true;
    } catch (const boost::archive::archive_exception& error) {
        logArchiveException(error);
    } catch (...) {
    }
    out.clear();
    return false;
}

} // namespace OV::BRAKKA::HOSTING
