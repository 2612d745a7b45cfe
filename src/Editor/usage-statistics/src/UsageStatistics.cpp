#include "OV/URET/UsageStatistics.h"

#include "AsyncHttpResult.h"
#include "ProductSettings.h"
#include "RunMarker.h"
#include "Tracker.h"

#include <chrono>

namespace ov::uret {

namespace {

// The window a stop gives the worker to send what is queued (shut-down and opt-out).
constexpr std::chrono::milliseconds kStopWindow{50};

SteadyTime stopDeadline() {
    return std::chrono::steady_clock::now() + kStopWindow;
}

} // namespace

void init(const std::string& productName, const OV::GP::VersionNumber& version, int flavour, bool addCommonProperties) {
    try {
        setProductKeyName(productName);
        resetAllowState();
        RunMarker::replaceCurrent(productName);
        Tracker::instance().configure(version, flavour, addCommonProperties);
    } catch (const std::exception&) {
        // The statistics never fail the editor; a tracker that could not be set up sends nothing.
    }
}

void setTransferAllowed(bool allowed) {
    try {
        const bool wasAllowed = isTransferAllowed();
        if (!allowed && wasAllowed) {
            Tracker& tracker = Tracker::instance();
            if (tracker.optOutEventEnabled()) {
                tracker.track(makeEvent("Opt out", true), 0);
            }
            tracker.runStopSequence(stopDeadline());
        }
        storeAllowTransfer(allowed);
        if (!wasAllowed && isTransferAllowed()) {
            Tracker::instance().fetchConfigurationThenStartWorker();
        }
    } catch (const std::exception&) {
    }
}

void setEnabled(bool flag) {
    try {
        Tracker::instance().setEndEventEnabled(flag);
    } catch (const std::exception&) {
    }
}

void setProperty(const std::string& key, Value value) {
    try {
        Tracker::instance().queue().setProperty(key, std::move(value));
    } catch (const std::exception&) {
    }
}

bool trackAndWait(const Event& event, Context context, uint32_t timeoutMs) {
    try {
        auto result = std::make_shared<AsyncHttpResult>();
        std::weak_ptr<AsyncHttpResult> weakResult = result;
        const bool queued =
            Tracker::instance().track(event, context, [weakResult](bool success, const std::string& text) {
                if (auto waiting = weakResult.lock()) {
                    waiting->complete(success, text);
                }
            });
        return queued && result->wait(timeoutMs);
    } catch (const std::exception&) {
        return false;
    }
}

bool shutdown() {
    bool hadEvents = false;
    try {
        Tracker& tracker = Tracker::instance();
        hadEvents = !tracker.queue().empty();
        if (tracker.endEventEnabled()) {
            tracker.track(makeEvent("Application end", true), 0);
        }
        tracker.runStopSequence(stopDeadline());
        Tracker::release().reset();
        RunMarker::closeCurrent();
    } catch (const std::exception&) {
    }
    setProductKeyName(kSharedKeyName);
    resetAllowState();
    return hadEvents;
}

} // namespace ov::uret
