/*
 * Carries a text from the calling thread to the speech thread and on to the accessibility clients
 * as a message. speakText finds the process's service, SpeechService::speak puts the text on the
 * io_context, and the thread's run loop calls the synthesizer, which builds the message and hands
 * it to its sender. The process-wide slot refers to the service only weakly, so the callers of
 * createSpeechService decide how long it lives.
 */
#include "OV/dawcontrol/accessibility/SpeechService.h"

#include "AgentLog.h"

#include "OV/GP/StringUtils.h"
#include "OV/QHL2/SERVER/IPCServer.h"
#include "platform/threads/OwnedThread.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <mutex>
#include <optional>

namespace OV::dawcontrol::accessibility {

namespace {

// The text field holds 512 bytes with the terminating zero.
constexpr std::size_t kMaxSpokenBytes = QHL2::StringFrame::kMaxCount - 1;

// The process's speech service while someone holds it.
class ProcessSpeechService {
public:
    static ProcessSpeechService& instance() {
        static ProcessSpeechService service;
        return service;
    }

    template <class Make> std::shared_ptr<SpeechService> getOrCreate(Make make) {
        // Held across make, so two threads creating at the same time get the same service. For the
        // same reason make must not call back into this object: the mutex is not recursive.
        const std::lock_guard hold(m_mutex);
        std::shared_ptr<SpeechService> service = m_service.lock();
        if (!service) {
            service = make();
            m_service = service;
        }
        return service;
    }

    std::shared_ptr<SpeechService> current() {
        const std::lock_guard hold(m_mutex);
        return m_service.lock();
    }

private:
    std::mutex m_mutex;
    std::weak_ptr<SpeechService> m_service;
};

} // namespace

QHL2::Message makeSpeechMessage(std::string_view text) {
    QHL2::Message message; // the whole record, text field included, starts zeroed
    // The cut can fall below 511 bytes: if a three-byte character starts at offset 510, only the
    // 510 bytes before it are kept.
    message.initWithString(QHL2::Codes::SpeechText, text.substr(0, GP::wholeUtf8PrefixLength(text, kMaxSpokenBytes)));
    return message;
}

SpeechSynthesizerInterface::~SpeechSynthesizerInterface() = default;

ExternalSpeechSynthesizer::ExternalSpeechSynthesizer(Sender sender) : m_sender(std::move(sender)) {}

void ExternalSpeechSynthesizer::speak(const std::string& text) {
    QHL2::Message message = makeSpeechMessage(text);
    m_sender(message);
}

struct SpeechService::Core {
    explicit Core(std::unique_ptr<SpeechSynthesizerInterface> speaker) : synthesizer(std::move(speaker)) {}

    std::unique_ptr<SpeechSynthesizerInterface> synthesizer;
    boost::asio::io_context io;
    // Keeps run from returning while no text is queued; without it the thread could end before the
    // first text arrives.
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work{io.get_executor()};
    // Declared last, so it is destroyed before the io_context and the synthesizer that its body
    // uses.
    Platform::OwnedThread thread;
};

SpeechService::SpeechService(std::unique_ptr<SpeechSynthesizerInterface> synthesizer)
    : m_core(std::make_unique<Core>(std::move(synthesizer))) {
    // The raw pointer is enough because the destructor joins the thread before m_core is freed.
    m_core->thread.start("SpeechSynthCtl", [core = m_core.get()] {
        // A task's failure is caught in the task; whatever else the run raises ends the run, and the service then
        // speaks nothing more (its queue is dropped when it goes).
        try {
            core->io.run();
        } catch (...) {
            detail::logCaughtFailure("SpeechService::run()");
        }
    });
}

SpeechService::~SpeechService() {
    m_core->work.reset();
    // Makes run return after the task in progress. Releasing the work guard alone would let the
    // whole queue be spoken before the join could finish.
    m_core->io.stop();
    m_core->thread.join();
}

void SpeechService::speak(std::string text) {
    SpeechSynthesizerInterface* const synthesizer = m_core->synthesizer.get();
    // The task owns its copy of the text but only points to the synthesizer, which lives in the
    // core until the thread has been joined.
    boost::asio::dispatch(m_core->io, [synthesizer, text = std::move(text)] {
        auto say = [&] { synthesizer->speak(text); };
        static_cast<void>(detail::runLogged("ExternalSpeechSynthesizer::speak()", say)); // logged; the next runs
    });
}

bool SpeechService::isSpeechThread() const {
    return m_core->thread.isCurrentThread();
}

std::shared_ptr<SpeechService> createSpeechService(const std::shared_ptr<QHL2::SERVER::IPCServer>& server) {
    return ProcessSpeechService::instance().getOrCreate([&] {
        std::weak_ptr<QHL2::SERVER::IPCServer> weakServer = server;
        auto sender = [weakServer](QHL2::Message& message) {
            // The lock keeps the server alive for the length of one send, so the service never
            // prolongs its life beyond that.
            if (const std::shared_ptr<QHL2::SERVER::IPCServer> target = weakServer.lock()) {
                target->sendToAccessibilityClients(message);
            }
        };
        return std::make_shared<SpeechService>(std::make_unique<ExternalSpeechSynthesizer>(std::move(sender)));
    });
}

std::shared_ptr<SpeechService> createSpeechService(std::unique_ptr<SpeechSynthesizerInterface> synthesizer) {
    // If a service already exists the lambda is not run, and the synthesizer passed in is
    // destroyed unused when this call ends.
    return ProcessSpeechService::instance().getOrCreate(
        [&] { return std::make_shared<SpeechService>(std::move(synthesizer)); });
}

void speakText(std::string text) {
    // This reference keeps the service alive during the call; if it has become the last one, the
    // service is shut down here.
    if (const std::shared_ptr<SpeechService> service = ProcessSpeechService::instance().current()) {
        service->speak(std::move(text));
    }
}

} // namespace OV::dawcontrol::accessibility
