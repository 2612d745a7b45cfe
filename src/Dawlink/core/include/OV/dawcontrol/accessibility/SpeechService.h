#pragma once

// Spoken feedback leaves the agent as text: every text to speak becomes one 'Az' message to each accessibility
// client attached to the agent's main port (the speech companion speaks it). Texts from the keyboards' threads are
// queued, in order, to the process's one speech thread "SpeechSynthCtl", which builds and sends the messages, so a
// caller never waits on a pipe.

#include "OV/QHL2/Message.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace OV::QHL2::SERVER {
class IPCServer;
}

namespace OV::dawcontrol::accessibility {

// The 'Az' message of a text: id 'Az' in protocol 3, two zero words, the byte count n with the terminating zero and
// the UTF-8 text from offset 28 of the record (16 from the id on); the rest of the 512-byte text field is zero. A
// text of 512 bytes or more is cut to at most 511 bytes, back to the last whole UTF-8 character, so n is at most
// 512; an empty text gives n = 1. requestSize 16 + n, reply offset 16, no reply.
QHL2::Message makeSpeechMessage(std::string_view text);

class SpeechSynthesizerInterface {
public:
    virtual ~SpeechSynthesizerInterface();
    virtual void speak(const std::string& text) = 0;
};

// Turns a text into 'Az' and hands it to the sender (in the agent: to every accessibility client).
class ExternalSpeechSynthesizer final : public SpeechSynthesizerInterface {
public:
    using Sender = std::function<void(QHL2::Message& message)>;

    explicit ExternalSpeechSynthesizer(Sender sender);
    // An empty sender is a bad-function-call failure.
    void speak(const std::string& text) override;

private:
    Sender m_sender;
};

// The synthesizer and the speech thread with its queue of texts.
class SpeechService {
public:
    explicit SpeechService(std::unique_ptr<SpeechSynthesizerInterface> synthesizer);
    // Stops the queue (texts not yet spoken are dropped), joins the thread, then destroys the synthesizer.
    ~SpeechService();
    SpeechService(const SpeechService&) = delete;
    SpeechService& operator=(const SpeechService&) = delete;

    // Queues the text behind the earlier ones; on the speech thread itself the text is spoken at once. A
    // synthesizer that fails is logged and the next text is spoken as usual.
    void speak(std::string text);
    bool isSpeechThread() const;

private:
    struct Core;
    std::unique_ptr<Core> m_core;
};

// The process's speech service, created on the first call and bound to the server's accessibility clients (held
// weakly: once the server is gone the texts go to nobody); while it exists, later calls answer it unchanged. The
// caller keeps it alive: the service ends with its last holder.
std::shared_ptr<SpeechService> createSpeechService(const std::shared_ptr<QHL2::SERVER::IPCServer>& server);
// The same with a synthesizer of the caller's.
std::shared_ptr<SpeechService> createSpeechService(std::unique_ptr<SpeechSynthesizerInterface> synthesizer);

// Hands the text to the process's speech service; nothing when there is none.
void speakText(std::string text);

} // namespace OV::dawcontrol::accessibility
