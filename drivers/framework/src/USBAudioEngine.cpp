// The engine of a running stream: start and stop, the request pools and their completions, the clients' audio
// moved between requests and rings, and the recovery from stream errors.

#include "OV/Drivers/USBAudioDevice.h"

#include "OV/Drivers/DebugPrint.h"
#include "platform/devices/LittleEndian.h"
#include "platform/threads/TaskThread.h"
#include "platform/timers/OneShotTimer.h"

#include <algorithm>
#include <thread>

namespace OV::Drivers {

namespace {

// Frame numbers count USB frames of 1 ms, so the lead is 100 ms. It leaves room to queue the whole
// first batch before the bus reaches its first frame.
constexpr uint32_t kStartLeadFrames = 100;   // the first input request's frame after the current one
constexpr uint32_t kFeedbackLeadFrames = 16; // the first feedback request's
constexpr uint32_t kOutputLagFrames = 2;     // an output request's frames after its input's end
// The initial counts set how deep each queue stays while the stream runs, since a completion
// queues one replacement and no more. Seven input requests of 2 ms each keep 14 ms of input
// scheduled ahead.
constexpr uint32_t kInitialInputRequests = 7;
constexpr uint32_t kInitialOutputRequests = 8;
constexpr uint32_t kInitialFeedbackRequests = 2;
// Compared with the completion counter by "greater than", so completions 1 to 32 lead to silence
// and the 33rd is the first to reach the clients. With 1 ms requests that is about 32 ms.
constexpr uint32_t kSilentCompletions = 32; // completions since the start that carry silence
constexpr uint32_t kFeedbackPacketBytes = 4;
// The integer part keeps 6 of the 22 bits, so the largest rate the mask lets through is just under
// 64 frames per packet.
constexpr uint32_t kFeedbackRateMask = 0x3FFFFF; // 22 bits of 16.16
// Twenty sleeps of at least 40 microseconds bound the wait to roughly 0.8 ms per queue, or more
// where the system's sleep is coarser.
constexpr uint32_t kOutstandingWaits = 20;
constexpr auto kOutstandingWait = std::chrono::microseconds(40);
constexpr uint32_t kRestartFailureDueMs = 1000;
// A client whose output lags more than this many periods behind the input it was given is behind: its period is
// skipped (silence in its place) and counted as an overrun.
constexpr uint32_t kClientBehindPeriods = 2;

// A request can succeed as a whole while single packets in it failed or came back empty, so one
// good packet with bytes in it is enough here.
bool carriesData(const IsoRequest& request) {
    return std::any_of(request.packets.begin(), request.packets.end(), [](const IsoPacket& packet) {
        return packet.status == UsbdStatus::kSuccess && packet.length != 0;
    });
}

// Turns the packet lengths into audio frames. Eight packets of 48 bytes at 8 bytes per frame give
// 384 / 8 = 48 frames. A frame size of zero, as with no output channels, gives 0 instead of a
// division by zero.
uint32_t outputFramesOf(const IsoRequest& request, uint32_t frameBytes) {
    uint64_t bytes = 0;
    for (const IsoPacket& packet : request.packets) {
        bytes += packet.length;
    }
    return frameBytes == 0 ? 0 : uint32_t(bytes / frameBytes);
}

} // namespace

// Stores the pipes and rebuilds the request pool of each one under m_requestLock, so that no
// completion handler sees a half-changed set. An absent pipe frees its queue and counts as
// success. On failure the new pipes stay stored and the queues built before the failing one stay
// built.
NTSTATUS USBAudioDevice::setStreamingPipes(std::optional<UsbPipe> audioIn, std::optional<UsbPipe> audioOut,
                                           std::optional<UsbPipe> feedback, bool outputEnabled) {
    Platform::UsbTarget* target = usbTarget();
    if (target == nullptr) {
        return NtStatus::kInvalidDeviceState;
    }
    std::lock_guard lock(m_requestLock);
    m_audioInPipe = audioIn;
    m_audioOutPipe = audioOut;
    m_feedbackPipe = feedback;
    m_outputEnabled = outputEnabled;
    // The callbacks capture this, so the queues' requests must not complete after the device is
    // gone; releaseStreaming resets the pipes and frees the queues for that reason.
    const auto make = [&](IsocUSBRequestQueue& queue, const std::optional<UsbPipe>& pipe, uint32_t count,
                          void (USBAudioDevice::*completion)(IsoRequest&)) {
        if (!pipe) {
            queue.free();
            return true;
        }
        return queue.init(*target, *pipe, count, 8,
                          [this, completion](IsoRequest& request) { (this->*completion)(request); });
    };
    // The feedback queue is cut down to 1 because its handler reads just the first packet. The
    // audio queues get their working size in startAudioStreaming, once the buffer length is known.
    if (!make(m_audioInQueue, m_audioInPipe, kInputRequests, &USBAudioDevice::onUSBAudioReceived) ||
        !make(m_audioOutQueue, m_audioOutPipe, kOutputRequests, &USBAudioDevice::onUSBAudioSent) ||
        !make(m_feedbackQueue, m_feedbackPipe, kFeedbackRequests, &USBAudioDevice::onUSBAudioFeedback) ||
        (m_feedbackPipe && !m_feedbackQueue.resize(1))) {
        return NtStatus::kInsufficientResources;
    }
    return NtStatus::kSuccess;
}

// Polls the two audio queues for a limited time and returns either way, without telling whether
// they drained. A caller that depends on it must check idle() itself, as stopAudioStreaming does.
// The feedback queue is not waited for.
void USBAudioDevice::waitForOutstandingRequests() {
    for (IsocUSBRequestQueue* queue : {&m_audioInQueue, &m_audioOutQueue}) {
        for (uint32_t i = 0; i < kOutstandingWaits && !queue->idle(); ++i) {
            std::this_thread::sleep_for(kOutstandingWait);
        }
    }
}

// A missing pipe or target counts as success. Without a target a start therefore goes on until it
// asks for the current frame number, which then yields NotConnected.
NTSTATUS USBAudioDevice::restartPipe(const std::optional<UsbPipe>& pipe) {
    Platform::UsbTarget* target = usbTarget();
    if (!pipe || target == nullptr) {
        return NtStatus::kSuccess;
    }
    return ntStatusFromUsb(target->resetPipe(pipe->endpointAddress));
}

// Call this without m_requestLock. The completions it waits for take that lock, so holding it here
// would block both sides.
void USBAudioDevice::resetPipes() {
    // Stopping a pipe cancels what it has in flight; the target returns once those completions ran.
    Platform::UsbTarget* target = usbTarget();
    if (target == nullptr) {
        return;
    }
    for (const std::optional<UsbPipe>* pipe : {&m_audioInPipe, &m_audioOutPipe, &m_feedbackPipe}) {
        if (*pipe) {
            (void)target->resetPipe((*pipe)->endpointAddress); // a pipe that cannot be reset has nothing in flight
        }
    }
}

// Claims the stream by moving the state from kStopped to kStarting, then prepares buffers, pipes
// and device before the first requests go out. A rate of 0 keeps the current one. If the stream is
// already starting or running the call succeeds at once and the rate is ignored. From
// kStoppingOrFailed it is refused. m_clientLock and m_requestLock are taken one after the other
// here, whereas completions take m_clientLock while holding m_requestLock; nesting them the other
// way round could deadlock.
NTSTATUS USBAudioDevice::startAudioStreaming(uint32_t rate) {
    uint32_t state = m_state.load();
    if (state == StreamState::kStarting || state == StreamState::kRunning) {
        return NtStatus::kSuccess;
    }
    state = StreamState::kStopped;
    if (!m_state.compare_exchange_strong(state, StreamState::kStarting)) {
        return NtStatus::kInvalidDeviceState;
    }
    waitForOutstandingRequests();
    StreamSettings settings;
    uint32_t usbBufferMs = 1;
    {
        std::lock_guard lock(m_clientLock);
        // releaseStreaming sets this flag under the same lock, so a start that comes later hands
        // its claim back and leaves the stream stopped.
        if (m_suspended) {
            m_state.store(StreamState::kStopped);
            return NtStatus::kInvalidDeviceState;
        }
        if (rate != 0 && rate != m_streamSettings.sampleRate) {
            m_streamSettings.sampleRate = rate;
            AudioFormatSettings::set(m_bufferSettings, m_bufferSettings.presetIndex, rate,
                                     m_bufferSettings.usbBufferMs);
        }
        settings = m_streamSettings;
        // The clamp gives 8 to 32 packets per request, as each millisecond takes 8 packets. The
        // buffer sizes below and the later resize() calls rest on the same value.
        usbBufferMs = std::clamp<uint32_t>(m_bufferSettings.usbBufferMs, 1, 4);
        // Completion handlers drop out while this flag is set, so it must be cleared before the
        // new requests run.
        m_errorFlag.store(false);
        // The mix of one request: at most every packet full, and one frame the ring keeps free.
        const uint32_t frameBytes = USBAudioFormat::bytesPerSample(settings.format) * settings.outputChannels;
        // Whole frames that fit into one packet. With 1024-byte packets and 32-byte frames that is
        // 32, so a 2 ms request needs 32 * 2 * 8 + 1 = 513 mix frames.
        const uint32_t perPacket = frameBytes == 0 ? 0 : m_audioOutQueue.maximumPacketSize() / frameBytes;
        const uint32_t mixFrames = std::max<uint32_t>(perPacket * usbBufferMs * 8 + 1, AudioBuffer::kMinFrames);
        // A ring that is already large enough and has the right channel count is kept, so an
        // ordinary restart does not allocate it again.
        if (settings.outputChannels != 0 &&
            (m_mixBuffer.capacity() < mixFrames || m_mixBuffer.channels() != settings.outputChannels)) {
            m_mixBuffer.init(settings.outputChannels, mixFrames);
        }
        m_mixBuffer.silence(0);
        // The scratch buffers hold one request of interleaved samples, counted with at least 16
        // frames per packet and one channel so that they are not empty. processKernelClientRings
        // limits its frame count to what fits here.
        const uint32_t kernelFrames = std::max(perPacket, 16u) * usbBufferMs * 8;
        m_kernelIn.assign(size_t(kernelFrames) * std::max<uint32_t>(settings.inputChannels, 1), 0);
        m_kernelOut.assign(size_t(kernelFrames) * std::max<uint32_t>(settings.outputChannels, 1), 0);
    }
    {
        // The completion handlers work from these copies under m_requestLock, so they need not
        // take m_clientLock just to size a request.
        std::lock_guard lock(m_requestLock);
        m_streamFormat = settings.format;
        m_inputChannels = settings.inputChannels;
        m_outputChannels = settings.outputChannels;
        m_usbBufferMs = usbBufferMs;
    }
    const struct {
        const std::optional<UsbPipe>& pipe;
        IsocUSBRequestQueue& queue;
        std::atomic<uint32_t>& completions;
        const char* message;
    } pipes[] = {
        {m_audioInPipe, m_audioInQueue, m_inputCompletions,
         "USBAudioDevice::startAudioStreaming: audioIn.restartPipe() failed with status %X (%s)!\n"},
        {m_audioOutPipe, m_audioOutQueue, m_outputCompletions,
         "USBAudioDevice::startAudioStreaming: audioOut.restartPipe() failed with status %X (%s)!\n"},
        {m_feedbackPipe, m_feedbackQueue, m_feedbackCompletions,
         "USBAudioDevice::startAudioStreaming: audioFB.restartPipe() failed with status %X (%s)!\n"},
    };
    for (const auto& pipe : pipes) {
        if (!pipe.pipe) {
            continue;
        }
        const NTSTATUS restarted = restartPipe(pipe.pipe);
        {
            std::lock_guard lock(m_requestLock);
            // The completion counters must start from zero on each start: the silent lead-in and
            // the tolerance for a missed first frame both count from here.
            pipe.queue.clearCounters();
            pipe.completions.store(0);
        }
        // Unlike the failures further down, which go back to kStopped, a pipe that does not
        // restart leaves the stream failed and lets the recovery timer try again after a second.
        if (!ntSuccess(restarted)) {
            driverPrint(pipe.message, restarted, statusName(restarted));
            m_errorFlag.store(true);
            m_state.store(StreamState::kStoppingOrFailed);
            armRecoveryTimer(kRestartFailureDueMs, true);
            return restarted;
        }
    }
    {
        std::lock_guard lock(m_requestLock);
        if ((m_audioInPipe && !m_audioInQueue.resize(usbBufferMs * 8)) ||
            (m_audioOutPipe && !m_audioOutQueue.resize(usbBufferMs * 8))) {
            m_state.store(StreamState::kStopped);
            return NtStatus::kInsufficientResources;
        }
        // The nominal rate in 16.16 frames per packet, used until the device reports its own.
        // 48000 gives 393216, which is 6.0; 44100 gives 361267, about 5.5125. The product needs 64
        // bits, as 96000 * 65536 does not fit into 32.
        m_feedbackRate.store(uint32_t(uint64_t(settings.sampleRate) * 65536 / 8000) & kFeedbackRateMask);
        m_feedbackAccumulator = 0;
    }
    const NTSTATUS status = startAudioStreamingOnDevice(settings);
    if (!ntSuccess(status)) {
        driverPrint("USBAudioDevice::startAudioStreaming: startAudioStreamingOnDevice() failed with status %X "
                    "(%s)!\n",
                    status, statusName(status));
        m_state.store(StreamState::kStopped);
        return status;
    }
    Platform::UsbTarget* target = usbTarget();
    const Platform::UsbResult<uint32_t> frame =
        target != nullptr ? target->currentFrameNumber()
                          : Platform::UsbResult<uint32_t>(GP::Unexpected(Platform::UsbStatus::NotConnected));
    // The frame number is read as late as possible, after the device has started, because the lead
    // of the first requests is counted from it.
    if (!frame) {
        const NTSTATUS failed = ntStatusFromUsb(frame);
        driverPrint("USBAudioDevice::startAudioStreaming: WdfUsbTargetDeviceRetrieveCurrentFrameNumber() failed "
                    "with status %X (%s)!\n",
                    failed, statusName(failed));
        m_state.store(StreamState::kStopped);
        return failed;
    }
    {
        // The lock stays held until the state is kRunning. A request that completes early waits
        // for it in its handler; otherwise the handler would see kStarting, queue no replacement
        // and leave the queue one request short.
        std::lock_guard lock(m_requestLock);
        m_startFrame = *frame;
        // With a current frame of 1000 and 2 ms requests, input is scheduled for frames 1100,
        // 1102, 1104 and so on.
        m_nextInputFrame = *frame + kStartLeadFrames;
        if (m_audioInPipe) {
            queueUSBAudioReadRequests(kInitialInputRequests);
        }
        // Without the output flag no output is queued here: each input request that carries data
        // then brings its own output request.
        if (m_outputEnabled && m_audioOutPipe) {
            queueUSBAudioWriteRequests(kInitialOutputRequests, false);
        }
        if (m_feedbackPipe && m_outputEnabled) {
            queueUSBAudioFeedbackRequests(kInitialFeedbackRequests);
        }
        state = StreamState::kStarting;
        if (!m_state.compare_exchange_strong(state, StreamState::kRunning)) {
            return NtStatus::kUnsuccessful; // a request could not be queued: the recovery timer runs
        }
    }
    return NtStatus::kSuccess;
}

// Moves a running stream to kStoppingOrFailed first, which keeps the completions from queueing
// more, and then cancels what is in flight. A stream that is already stopped or failed counts as
// success without any work done; one that is still starting is refused.
NTSTATUS USBAudioDevice::stopAudioStreaming(bool deactivateClients) {
    uint32_t state = StreamState::kRunning;
    // On failure compare_exchange_strong writes the actual state into the local variable, which
    // the return below relies on.
    if (!m_state.compare_exchange_strong(state, StreamState::kStoppingOrFailed)) {
        return state == StreamState::kStarting ? NtStatus::kInvalidDeviceState : NtStatus::kSuccess;
    }
    {
        // A completion that saw the stream running has sent what it sends once this lock is had: the pipes'
        // stop below cancels that too.
        std::lock_guard lock(m_requestLock);
    }
    stopAudioStreamingOnDevice();
    resetPipes();
    waitForOutstandingRequests();
    // The recovery timer or its work item may have moved the state on during the wait. The stream
    // is then no longer this call's to finish, so counters and clients are left alone.
    if (m_state.load() != StreamState::kStoppingOrFailed) {
        return NtStatus::kInvalidDeviceRequest;
    }
    // The wait above is limited, so idleness is checked again. On this return the state stays
    // kStoppingOrFailed, from which startAudioStreaming refuses to start.
    if (!m_audioInQueue.idle() || !m_audioOutQueue.idle()) {
        driverPrint("USBAudioDevice::stopAudioStreaming: error stopping audio streaming!\n");
        return NtStatus::kInvalidDeviceRequest;
    }
    // User clients must be activated again after this, while the kernel client keeps its flag. The
    // count becomes 1 or 0, which relies on there being at most one kernel client.
    if (deactivateClients) {
        std::lock_guard lock(m_clientLock);
        bool kernelActive = false;
        for (const auto& client : m_clients) {
            if (client->kind == KSClient::Kind::User) {
                client->active = false;
            } else {
                kernelActive = client->active;
            }
        }
        m_activeClients = kernelActive ? 1 : 0;
    }
    {
        std::lock_guard lock(m_requestLock);
        m_audioInQueue.clearCounters();
        m_audioOutQueue.clearCounters();
        m_feedbackQueue.clearCounters();
    }
    state = StreamState::kStoppingOrFailed;
    // Exchanged instead of stored, so that a state set by someone else in the meantime is not
    // overwritten.
    m_state.compare_exchange_strong(state, StreamState::kStopped);
    return NtStatus::kSuccess;
}

// Tears streaming down in an order that matters: restarts are barred, then the recovery's threads
// end, then the stream stops, and the clients and queues go last. Freeing earlier would pull
// buffers away from a completion or a restart still at work.
void USBAudioDevice::releaseStreaming() {
    {
        std::lock_guard lock(m_clientLock);
        m_suspended = true; // no restart from here on
    }
    stopRecovery();
    stopAudioStreaming(false);
    // stopAudioStreaming does nothing for a stream that has already failed, so the pipes are reset
    // here as well to cancel what such a stream still has in flight.
    resetPipes();
    waitForOutstandingRequests();
    m_state.store(StreamState::kStopped);
    writeRegistrySettings();
    // The clients are swapped into this local list and destroyed when the function returns, after
    // both locks are released. No client destructor runs under m_clientLock.
    std::list<std::unique_ptr<KSClient>> clients;
    {
        std::lock_guard lock(m_clientLock);
        clients.swap(m_clients);
        m_registeredClients = 0;
        m_activeClients = 0;
        m_mixBuffer.free();
    }
    std::lock_guard lock(m_requestLock);
    m_audioInQueue.free();
    m_audioOutQueue.free();
    m_feedbackQueue.free();
}

// Marks the stream failed and leaves the rest to the timer. It runs inside completions with
// m_requestLock held, in one case with m_clientLock too, so it must not wait for requests or take
// either lock. Only the first error since the flag was cleared resets the try count; later ones
// just arm the timer again, so a burst of errors cannot extend the tries without end.
void USBAudioDevice::streamFailed(std::atomic<uint32_t>& counter, uint32_t dueMs) {
    counter.fetch_add(1);
    const bool fresh = !m_errorFlag.exchange(true);
    m_state.store(StreamState::kStoppingOrFailed);
    armRecoveryTimer(dueMs, fresh);
}

// The caller holds m_requestLock. Each request is given an explicit frame directly after the
// previous one's span, so the input has no gaps however late a completion is handled. An empty
// pool or a failed send fails the stream and ends the loop.
void USBAudioDevice::queueUSBAudioReadRequests(uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        IsoRequest* request = m_audioInQueue.nextRequest();
        if (request == nullptr) {
            driverPrint("USBAudioDevice::queueUSBAudioReadRequests: out of input requests\n");
            streamFailed(m_inputErrors, kRecoveryIntervalMs);
            return;
        }
        IsocUSBRequestQueue::formatRequest(request->packets, m_audioInQueue.maximumPacketSize());
        const uint32_t frame = m_nextInputFrame;
        // Advanced before the send by the number of 1 ms frames one request covers.
        m_nextInputFrame += m_usbBufferMs;
        if (!m_audioInQueue.send(*request, frame, false)) {
            driverPrint("USBAudioDevice::queueUSBAudioReadRequests: error sending input request\n");
            streamFailed(m_inputErrors, kRecoveryIntervalMs);
            return;
        }
    }
}

void USBAudioDevice::queueUSBAudioFeedbackRequests(uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        IsoRequest* request = m_feedbackQueue.nextRequest();
        if (request == nullptr) {
            driverPrint("USBAudioDevice::queueUSBAudioFeedbackRequests: out of input requests\n");
            streamFailed(m_inputErrors, kRecoveryIntervalMs);
            return;
        }
        IsocUSBRequestQueue::formatRequest(request->packets, m_feedbackQueue.maximumPacketSize());
        // Feedback requests are one frame apart, counted by the queue's own total since the start.
        // From a start frame of 1000 the first two go to 1016 and 1017.
        const uint32_t frame = m_startFrame + m_feedbackQueue.sent() + kFeedbackLeadFrames;
        if (!m_feedbackQueue.send(*request, frame, false)) {
            driverPrint("USBAudioDevice::queueUSBAudioFeedbackRequests: error sending input request\n");
            streamFailed(m_inputErrors, kRecoveryIntervalMs);
            return;
        }
    }
}

// Queues output that runs at the device's own pace: packet sizes follow the feedback rate, not the
// input. The caller holds m_requestLock, which also guards the accumulator.
void USBAudioDevice::queueUSBAudioWriteRequests(uint32_t count, bool fromClients) {
    const uint32_t frameBytes = USBAudioFormat::bytesPerSample(m_streamFormat) * m_outputChannels;
    for (uint32_t i = 0; i < count; ++i) {
        IsoRequest* request = m_audioOutQueue.nextRequest();
        if (request == nullptr) {
            driverPrint("USBAudioDevice::queueUSBAudioWriteRequests: out of output requests\n");
            streamFailed(m_outputErrors, kRecoveryIntervalMs);
            return;
        }
        // A rate such as 5.5125 frames per packet cannot be met by one fixed packet size. The
        // accumulator is handed from request to request so that the fraction is not lost between
        // them.
        IsocUSBRequestQueue::formatRequestWithFeedback(request->packets, frameBytes, m_feedbackRate.load(),
                                                       m_feedbackAccumulator, m_audioOutQueue.maximumPacketSize());
        IsoRequestData output = request->view();
        if (fromClients) {
            // No input is passed, because with the output flag set the clients get theirs from the
            // input completions through queueUSBAudioWriteRequestFor.
            processClients(nullptr, &output, outputFramesOf(*request, frameBytes));
        } else {
            USBAudioFormat::silence(m_streamFormat, output, m_outputChannels);
        }
        if (!m_audioOutQueue.send(*request, 0, true)) {
            driverPrint("USBAudioDevice::queueUSBAudioWriteRequests: error sending output request\n");
            streamFailed(m_outputErrors, kRecoveryIntervalMs);
            return;
        }
    }
}

// Answers one input request with one output request whose packets are laid out after the input's,
// so the output follows the device's clock without a feedback pipe.
void USBAudioDevice::queueUSBAudioWriteRequestFor(IsoRequest& input, bool fromClients) {
    const IsoRequestData received = input.view();
    // With the output flag set the output runs on its own requests, sized by the feedback rate; the input's
    // request then only feeds the clients.
    if (m_outputEnabled || !m_audioOutPipe) {
        if (fromClients) {
            processClients(&received, nullptr, 0);
        }
        return;
    }
    IsoRequest* request = m_audioOutQueue.nextRequest();
    if (request == nullptr) {
        driverPrint("USBAudioDevice::queueUSBAudioWriteRequestFor: out of output requests\n");
        streamFailed(m_outputErrors, kRecoveryIntervalMs);
        return;
    }
    const uint32_t frameBytes = USBAudioFormat::bytesPerSample(m_streamFormat) * m_outputChannels;
    IsocUSBRequestQueue::formatRequestWithLayout(request->packets, input.packets, m_outputChannels, m_inputChannels,
                                                 frameBytes, m_audioOutQueue.maximumPacketSize());
    IsoRequestData output = request->view();
    if (fromClients) {
        processClients(&received, &output, outputFramesOf(*request, frameBytes));
    } else {
        USBAudioFormat::silence(m_streamFormat, output, m_outputChannels);
    }
    // The output goes out a fixed distance behind its input. For input that starts at frame 1100
    // with 2 ms requests, the input ends at 1102 and the output starts at 1104.
    if (!m_audioOutQueue.send(*request, received.startFrame + m_usbBufferMs + kOutputLagFrames, false)) {
        driverPrint("USBAudioDevice::queueUSBAudioWriteRequestFor: error sending output request\n");
        streamFailed(m_outputErrors, kRecoveryIntervalMs);
    }
}

// Takes the request back into the pool, passes its audio on and queues the next read. complete()
// comes before every other decision, since even a stream that is stopping must have its requests
// returned for the queue to become idle.
void USBAudioDevice::onUSBAudioReceived(IsoRequest& request) {
    std::lock_guard lock(m_requestLock);
    bool outOfOrder = false;
    if (!m_audioInQueue.complete(request, outOfOrder)) {
        driverPrint("USBAudioDevice::onUSBAudioReceived:  no request pending????\n");
        return;
    }
    // A request that completes out of order is counted, but the stream goes on.
    if (outOfOrder) {
        m_inputErrors.fetch_add(1);
    }
    const uint32_t completions = m_inputCompletions.fetch_add(1) + 1;
    if (m_state.load() != StreamState::kRunning || m_errorFlag.load()) {
        return; // recycled
    }
    if (request.status != UsbdStatus::kSuccess) {
        // The first request may miss its frame while the bus settles.
        if (request.status != UsbdStatus::kBadStartFrame || completions != 1) {
            streamFailed(m_inputErrors, kRecoveryIntervalMs);
            return;
        }
    } else if (carriesData(request)) {
        queueUSBAudioWriteRequestFor(request, completions > kSilentCompletions);
    }
    // Checked again because handing the audio on may have failed the stream; another read would
    // then delay the idle queues the recovery waits for.
    if (m_state.load() == StreamState::kRunning) {
        queueUSBAudioReadRequests(1);
    }
}

void USBAudioDevice::onUSBAudioSent(IsoRequest& request) {
    std::lock_guard lock(m_requestLock);
    bool outOfOrder = false;
    if (!m_audioOutQueue.complete(request, outOfOrder)) {
        driverPrint("USBAudioDevice::onUSBAudioSent:  no request pending????\n");
        return;
    }
    if (outOfOrder) {
        m_inputErrors.fetch_add(1);
    }
    const uint32_t completions = m_outputCompletions.fetch_add(1) + 1;
    if (m_state.load() != StreamState::kRunning || m_errorFlag.load()) {
        return;
    }
    // As for input, a missed start frame is forgiven on the first completion since the start; any
    // other error fails the stream.
    if (request.status != UsbdStatus::kSuccess && (request.status != UsbdStatus::kBadStartFrame || completions != 1)) {
        streamFailed(m_outputErrors, kRecoveryIntervalMs);
        return;
    }
    // Without the output flag nothing is queued here, as the next output request comes with the
    // next input.
    if (m_outputEnabled) {
        queueUSBAudioWriteRequests(1, completions > kSilentCompletions);
    }
}

// Keeps the rate that sizes the output packets up to date. A packet that failed or is not exactly
// 4 bytes long leaves the last rate in force. A value of 0x00058333 means about 5.5125 frames per
// packet, which is 44.1 kHz.
void USBAudioDevice::onUSBAudioFeedback(IsoRequest& request) {
    std::lock_guard lock(m_requestLock);
    bool outOfOrder = false;
    if (!m_feedbackQueue.complete(request, outOfOrder)) {
        driverPrint("USBAudioDevice::onUSBAudioFeedback:  no request pending????\n");
        return;
    }
    if (outOfOrder) {
        m_inputErrors.fetch_add(1);
    }
    const uint32_t completions = m_feedbackCompletions.fetch_add(1) + 1;
    if (m_state.load() != StreamState::kRunning || m_errorFlag.load()) {
        return;
    }
    if (request.status != UsbdStatus::kSuccess) {
        if (request.status != UsbdStatus::kBadStartFrame || completions != 1) {
            streamFailed(m_inputErrors, kRecoveryIntervalMs);
            return;
        }
    } else if (!request.packets.empty() && request.packets[0].status == UsbdStatus::kSuccess &&
               request.packets[0].length == kFeedbackPacketBytes) {
        m_feedbackRate.store(Platform::loadLE32(request.data.data()) & kFeedbackRateMask);
    }
    queueUSBAudioFeedbackRequests(1);
}

// Moves the client's input ring into its shared buffer one period at a time. A partly filled
// period is remembered in inputFill until the next call: with periods of 128 frames and requests
// of 48, the third request completes a period and leaves 16 frames in the next.
void USBAudioDevice::deliverInputPeriods(KSClient& client) {
    SharedAudioBuffer& shared = client.shared;
    for (;;) {
        const uint32_t period = shared.readHeader(SharedAudioBuffer::kInputCounterOffset);
        client.inBuffer.copyToInput(shared, period, client.inputFill, true);
        if (client.inputFill < shared.bufferSize()) {
            return;
        }
        client.inputFill = 0;
        // The counter is stored after the samples and before the event, so a client that wakes up
        // finds the period complete and already counted.
        shared.storeCounter(SharedAudioBuffer::kInputCounterOffset, period + 1);
        client.dataEvent.signal();
    }
}

// Copies the periods the client has published into its output ring, then checks whether it has
// fallen behind. The driver keeps its own position in nextOutputPeriod. Counter differences are
// read as signed, so they survive the wrap: published 1 against next 0xFFFFFFFF is 2 periods, not
// a huge negative step.
bool USBAudioDevice::processUserClient(KSClient& client, uint32_t channelsOut) {
    SharedAudioBuffer& shared = client.shared;
    const uint32_t published = shared.loadCounter(SharedAudioBuffer::kOutputCounterOffset);
    // At most the shared buffer's periods at a time: a counter the client wrote far ahead copies no period twice.
    for (uint32_t moved = 0; moved < SharedAudioBuffer::kPeriods && int32_t(published - client.nextOutputPeriod) > 0;
         ++moved) {
        client.outBuffer.copyFromOutput(shared, client.nextOutputPeriod, true);
        ++client.nextOutputPeriod;
    }
    const uint32_t given = shared.readHeader(SharedAudioBuffer::kInputCounterOffset);
    // With 10 input periods given and output period 7 next, the difference of 3 is over the limit
    // and one period is skipped. At most one is skipped per call, so a stalled client is caught up
    // gradually.
    if (int32_t(given - client.nextOutputPeriod) > int32_t(kClientBehindPeriods)) {
        m_clientOverruns.fetch_add(1);
        if (channelsOut != 0) {
            client.outBuffer.silenceNumWriteSamples(shared.bufferSize());
        }
        ++client.nextOutputPeriod;
    }
    return true;
}

// Runs the kernel client on interleaved scratch buffers filled from and copied back to its rings.
// The caller holds m_clientLock, under which the scratch buffers are also resized.
void USBAudioDevice::processKernelClientRings(KSClient& client, uint32_t frames) {
    const uint32_t inChannels = client.inBuffer.channels();
    const uint32_t outChannels = client.outBuffer.channels();
    const size_t inRoom = m_kernelIn.size() / std::max<uint32_t>(inChannels, 1);
    const size_t outRoom = m_kernelOut.size() / std::max<uint32_t>(outChannels, 1);
    // The frame count is cut to the smallest of the scratch space, the input available and the
    // room in the output ring. Input that does not fit this time stays in the ring, as the read
    // position moves by the reduced count.
    frames = uint32_t(std::min<size_t>({frames, inRoom, outRoom}));
    if (inChannels != 0) {
        frames = std::min(frames, client.inBuffer.available());
    }
    if (outChannels != 0) {
        frames = std::min(frames, client.outBuffer.freeFrames());
    }
    for (uint32_t f = 0; f < frames && inChannels != 0; ++f) {
        // Positions wrap at the ring's capacity: from 510 in a ring of 512 the frames come from
        // 510, 511, 0, 1.
        const uint32_t at = (client.inBuffer.readPosition() + f) % client.inBuffer.capacity();
        for (uint32_t c = 0; c < inChannels; ++c) {
            m_kernelIn[size_t(f) * inChannels + c] = client.inBuffer.channel(c)[at];
        }
    }
    if (inChannels != 0) {
        client.inBuffer.advanceRead(frames);
    }
    // Cleared first, so a kernel client that writes nothing yields silence and not the previous
    // request's samples.
    std::fill_n(m_kernelOut.begin(), size_t(frames) * outChannels, 0);
    processKernelClient(m_kernelIn.data(), m_kernelOut.data(), m_streamSettings.sampleRate, frames);
    for (uint32_t f = 0; f < frames && outChannels != 0; ++f) {
        const uint32_t at = (client.outBuffer.writePosition() + f) % client.outBuffer.capacity();
        for (uint32_t c = 0; c < outChannels; ++c) {
            client.outBuffer.channel(c)[at] = m_kernelOut[size_t(f) * outChannels + c];
        }
    }
    if (outChannels != 0) {
        client.outBuffer.advanceWrite(frames);
    }
}

// Decodes the input into each active client's ring, runs the clients, and encodes their mix into
// the output. Either pointer may be null: without input the clients only supply output, without
// output they only receive. The caller holds m_requestLock; m_clientLock is taken inside it.
void USBAudioDevice::processClients(const IsoRequestData* input, IsoRequestData* output, uint32_t outputFrames) {
    std::lock_guard lock(m_clientLock);
    const auto silence = [&] {
        if (output != nullptr) {
            USBAudioFormat::silence(m_streamFormat, *output, m_outputChannels);
        }
    };
    if (m_state.load() != StreamState::kRunning) {
        silence();
        return;
    }
    KSClient* active[AudioBuffer::kMaxChannels * 2] = {};
    uint32_t count = 0;
    for (const auto& client : m_clients) {
        // A user client needs a valid shared buffer to take part; the kernel client works on its
        // rings alone.
        const bool streams = client->kind == KSClient::Kind::Kernel || client->shared.isValid();
        if (client->active && streams && count < std::size(active)) {
            active[count++] = client.get();
        }
    }
    // The starting value serves a client whose input ring has no capacity; otherwise the decoded
    // frame count replaces it.
    uint32_t inputFrames = outputFrames;
    for (uint32_t i = 0; i < count; ++i) {
        KSClient& client = *active[i];
        if (input != nullptr) {
            const uint32_t before = client.inBuffer.writePosition();
            if (!USBAudioFormat::decode(m_streamFormat, *input, client.inBuffer)) {
                driverPrint("USBAudioDevice::queueUSBAudioWriteRequestFor: input data streaming error --> "
                            "panic\n");
                silence();
                streamFailed(m_streamErrors, kRecoveryIntervalMs);
                return;
            }
            if (client.inBuffer.capacity() != 0) {
                // The frames decoded are the distance the write position moved, with the wrap
                // undone. In a ring of 1024, going from 1000 to 24 is (24 + 1024 - 1000) % 1024 =
                // 48.
                inputFrames = (client.inBuffer.writePosition() + client.inBuffer.capacity() - before) %
                              client.inBuffer.capacity();
            }
        }
        if (client.kind == KSClient::Kind::User) {
            processUserClient(client, m_outputChannels);
        } else {
            processKernelClientRings(client, input != nullptr ? inputFrames : outputFrames);
        }
    }
    if (output != nullptr) {
        if (count == 0) {
            silence();
        } else {
            // A single client's ring is encoded directly. With more, each call to mix gets its
            // index and the count, so they must run in order from 0 to count - 1.
            AudioBuffer* source = &active[0]->outBuffer;
            if (count > 1) {
                for (uint32_t i = 0; i < count; ++i) {
                    AudioBuffer::mix(m_mixBuffer, active[i]->outBuffer, outputFrames, i, count);
                }
                source = &m_mixBuffer;
            }
            // Output that cannot be encoded costs this request its sound and adds to the error
            // count, while undecodable input above fails the whole stream.
            if (!USBAudioFormat::encode(m_streamFormat, *output, *source)) {
                silence();
                m_outputErrors.fetch_add(1);
            }
        }
    }
    // Clients are woken last, after this request's output has been encoded. What they write in
    // answer goes into a later request.
    for (uint32_t i = 0; i < count; ++i) {
        if (active[i]->kind == KSClient::Kind::User) {
            deliverInputPeriods(*active[i]);
        }
    }
}

// Creates the timer on first use and starts it. m_recoveryLock is the innermost lock, as this can
// run with m_requestLock and m_clientLock held; neither may be taken while holding it.
void USBAudioDevice::armRecoveryTimer(uint32_t dueMs, bool freshTries) {
    std::lock_guard lock(m_recoveryLock);
    if (!m_recoveryTimer) {
        m_recoveryTimer = std::make_unique<Platform::OneShotTimer>(
            "ovaudiorecover", [this] { DispatchUSBAudioPanicRecoveryTimer(); }, false);
    }
    if (freshTries) {
        m_recoveryTries.store(0);
    }
    // The timer takes nanoseconds. The 64-bit product matters, since 5000 ms would already
    // overflow 32 bits.
    if (const GP::Status started = m_recoveryTimer->start(uint64_t(dueMs) * 1000000u); !started) {
        driverPrint("USBAudioDevice: WdfTimerStart() failed: %s\n", started.error().code().message().c_str());
    }
}

// Waits, by re-arming itself, until all three queues are idle, then hands the restart to a task
// thread. Only rounds that find a queue busy count as tries; after kRecoveryTries of them it gives
// up and marks the stream stopped.
void USBAudioDevice::DispatchUSBAudioPanicRecoveryTimer() {
    bool idle = false;
    {
        std::lock_guard lock(m_requestLock);
        idle = m_audioInQueue.idle() && m_audioOutQueue.idle() && m_feedbackQueue.idle();
        if (!idle) {
            if (m_recoveryTries.fetch_add(1) + 1 >= kRecoveryTries) {
                uint32_t state = StreamState::kStoppingOrFailed;
                m_state.compare_exchange_strong(state, StreamState::kStopped);
                return; // the timer stops
            }
            for (IsocUSBRequestQueue* queue : {&m_audioInQueue, &m_audioOutQueue, &m_feedbackQueue}) {
                if (queue->idle()) {
                    queue->clearCounters();
                }
            }
        }
    }
    if (!idle) {
        std::lock_guard lock(m_recoveryLock);
        (void)m_recoveryTimer->start(uint64_t(kRecoveryIntervalMs) * 1000000u); // made: it starts again
        return;
    }
    std::lock_guard lock(m_recoveryLock);
    if (!m_workItems) {
        try {
            m_workItems = std::make_unique<Platform::TaskThread>("ovaudiowork");
        } catch (const std::system_error&) {
            driverPrint("USBAudioDevice::DispatchUSBAudioPanicRecoveryTimer: WdfWorkItemCreate() failed with "
                        "status %X (%s)!\n",
                        NtStatus::kInsufficientResources, statusName(NtStatus::kInsufficientResources));
            return;
        }
    }
    // The restart sleeps and resets pipes, so it runs on its own thread and does not hold up the
    // timer's.
    m_workItems->post([this] { recoverStreaming(); });
}

// Runs on the task thread. It gives way if someone else has already restarted the stream, and
// otherwise turns a failed state into kStopped, the one state a start accepts.
void USBAudioDevice::recoverStreaming() {
    const uint32_t state = m_state.load();
    if (state == StreamState::kStarting || state == StreamState::kRunning) {
        return;
    }
    uint32_t failed = StreamState::kStoppingOrFailed;
    m_state.compare_exchange_strong(failed, StreamState::kStopped);
    m_errorFlag.store(false);
    uint32_t rate = 0;
    {
        std::lock_guard lock(m_clientLock);
        // With nobody listening, or with the device being released, the stream stays stopped.
        if (m_suspended || m_activeClients == 0) {
            return;
        }
        for (const auto& client : m_clients) {
            if (client->active) {
                resetClient(*client);
            }
        }
        rate = m_streamSettings.sampleRate;
    }
    // Called after m_clientLock is released, because the start takes it itself. The result is not
    // needed here: a pipe failure arms the timer again from within.
    startAudioStreaming(rate);
}

// Ends the timer and the task thread, looping because each can set the other going again: a pass
// that finds no task thread after stopping the timer is the end. It must not be called from the
// task thread, which would then join itself, and m_suspended should be set first so that a queued
// restart returns early.
void USBAudioDevice::stopRecovery() {
    Platform::OneShotTimer* timer = nullptr;
    for (;;) {
        std::unique_ptr<Platform::TaskThread> workItems;
        {
            std::lock_guard lock(m_recoveryLock);
            timer = m_recoveryTimer.get();
        }
        if (timer != nullptr) {
            // Stopped outside m_recoveryLock, since the timer's handler takes that lock and could
            // not finish while it is held here.
            timer->stop();
        }
        {
            std::lock_guard lock(m_recoveryLock);
            workItems = std::move(m_workItems);
        }
        if (!workItems) {
            return;
        }
        workItems.reset(); // runs a queued restart (which may arm the timer again), then joins
    }
}

} // namespace OV::Drivers
