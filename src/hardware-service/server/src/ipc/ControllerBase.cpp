#include "OV/QHL2/SERVER/ControllerBase.h"

#include "OV/QHL2/MessageCodes.h"

namespace OV::QHL2::SERVER {

ControllerBase::ControllerBase(std::string name, uint32_t requestBufferSize, uint32_t deviceKind)
    : m_name(std::move(name)), m_requestBufferSize(requestBufferSize), m_deviceKind(deviceKind) {}

ControllerBase::~ControllerBase() = default;

bool ControllerBase::handleClientMessage(uint64_t, Message& request) {
    switch (request.code()) {
    case Codes::GetTraceWord:
        request.setWord(WordFrame::kValueOffset, m_diagnosticValue.load());
        request.setReply(WordFrame::kValueOffset, WordFrame::kWordSize);
        return true;
    case Codes::GetEventThreshold:
        request.setWord(WordFrame::kValueOffset, uint32_t(m_diagnosticLevel.load()));
        request.setReply(WordFrame::kValueOffset, WordFrame::kWordSize);
        return true;
    case Codes::SetTraceWord:
        m_diagnosticValue.store(request.word(WordFrame::kValueOffset));
        return true;
    case Codes::SetEventThreshold:
        m_diagnosticLevel.store(float(request.word(WordFrame::kValueOffset)));
        return true;
    default:
        return false;
    }
}

void ControllerBase::onClientRemoved(uint64_t) {}

void ControllerBase::onClientPropertiesChanged(uint64_t, const ClientProperties&) {}

} // namespace OV::QHL2::SERVER
