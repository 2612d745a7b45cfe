#include "OV/QHL2/SERVER/ControllerBase.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"

namespace OV::QHL2::SERVER {

// The client-request side of the controller base: the four diagnostic requests on the shared base's trace word and
// event threshold. Every other request is left to the models.
bool ControllerBase::handleClientMessage(uint64_t, Message& request) {
    switch (request.code()) {
    case Codes::GetTraceWord:
        request.setWord(WordFrame::kValueOffset, traceWord());
        request.setReply(WordFrame::kValueOffset, WordFrame::kWordSize);
        return true;
    case Codes::GetEventThreshold:
        request.setWord(WordFrame::kValueOffset, uint32_t(eventThresholdMs()));
        request.setReply(WordFrame::kValueOffset, WordFrame::kWordSize);
        return true;
    case Codes::SetTraceWord:
        if (request.requestSize() < WordFrame::kSubjectValueSize) {
            return false; // the value word was not sent
        }
        setTraceWord(request.word(WordFrame::kValueOffset));
        return true;
    case Codes::SetEventThreshold:
        if (request.requestSize() < WordFrame::kSubjectValueSize) {
            return false;
        }
        setEventThresholdMs(double(request.word(WordFrame::kValueOffset)));
        return true;
    default:
        return false;
    }
}

} // namespace OV::QHL2::SERVER
