#include "OV/dawcontrol/QHL2MessageVariant.h"

#include "OV/QHL2/SERVER/ServerTrace.h"

#include <algorithm>
#include <cstring>

namespace OV::dawcontrol {

namespace {

constexpr uint32_t code3(char a, char b, char c) {
    return QHL2::makeCode(a, b, c);
}
constexpr uint32_t code2(char a, char b) {
    return QHL2::makeCode(a, b);
}

bool isWholeCopied(uint32_t code) {
    switch (code) {
    case code2('@', '#'):
    case code2('@', '@'):
    case code2('C', 'N'):
    case code2('D', 'N'):
    case code2('P', 'N'):
    case code3('V', 'N', 'f'):
    case code3('V', 'N', 'u'):
    case code2('e', 'N'):
    case code2('j', 'N'):
    case code2('p', 'N'):
    case code2('s', 'N'):
    case code2('t', 'N'):
    case code2('w', 'N'):
        return true;
    default:
        return false;
    }
}

constexpr uint32_t kMidiCode = code2('M', 'S');
constexpr std::size_t kLocalHeader = QHL2::Message::kIdOffset;

void putWord(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
    at[2] = uint8_t(value >> 16);
    at[3] = uint8_t(value >> 24);
}

} // namespace

QHL2MessageVariant::QHL2MessageVariant() {
    setEmpty();
}

QHL2MessageVariant::QHL2MessageVariant(const QHL2MessageVariant& other)
    : m_inline(other.m_inline), m_heap(other.m_heap ? std::make_unique<QHL2::Message>(*other.m_heap) : nullptr) {}

QHL2MessageVariant& QHL2MessageVariant::operator=(const QHL2MessageVariant& other) {
    if (this != &other) {
        m_inline = other.m_inline;
        m_heap = other.m_heap ? std::make_unique<QHL2::Message>(*other.m_heap) : nullptr;
    }
    return *this;
}

void QHL2MessageVariant::setEmpty() {
    std::fill(m_inline.begin(), m_inline.end(), uint8_t(0));
    putWord(m_inline.data(), 4);
    putWord(m_inline.data() + 4, uint32_t(QHL2::Message::kPayloadOffset));
}

void QHL2MessageVariant::clear() {
    m_heap.reset();
    setEmpty();
}

uint32_t QHL2MessageVariant::inlineWord(std::size_t offset) const {
    return uint32_t(m_inline[offset]) | uint32_t(m_inline[offset + 1]) << 8 | uint32_t(m_inline[offset + 2]) << 16 |
           uint32_t(m_inline[offset + 3]) << 24;
}

uint32_t QHL2MessageVariant::code() const {
    return m_heap ? m_heap->code() : QHL2::codeOf(inlineWord(kLocalHeader));
}

bool QHL2MessageVariant::assign(const QHL2::Message& message) {
    const uint32_t code = message.code();
    const bool whole = isWholeCopied(code);
    if (!whole && code != kMidiCode)
        return false;
    clear();
    // What the message holds from its id on: its request size, as far as the record has the bytes.
    const std::size_t present = message.recordSize() > kLocalHeader ? message.recordSize() - kLocalHeader : 0;
    const std::size_t request = std::min<std::size_t>(message.requestSize(), present);
    if (whole) {
        if (kLocalHeader + request > kInlineSize) {
            serverTrace(QHL2::SERVER::kTraceWarning, "Dlnk",
                        "%s: QHL2MessageVariant::assign(): a message of code 0x%06X with %u request "
                        "bytes does not fit and is dropped\n",
                        code, message.requestSize());
            return false;
        }
        std::memcpy(m_inline.data(), message.data(), kLocalHeader + request);
        putWord(m_inline.data(), uint32_t(request));
        return true;
    }
    if (uint64_t(message.requestSize()) + kLocalHeader <= kInlineSize) {
        putWord(m_inline.data(), uint32_t(request));
        std::memcpy(m_inline.data() + kLocalHeader, message.data() + kLocalHeader, request);
        return true;
    }
    m_heap = std::make_unique<QHL2::Message>(message);
    return true;
}

QHL2::Message QHL2MessageVariant::message() const {
    if (m_heap)
        return *m_heap;
    const std::size_t request = std::min<std::size_t>(inlineWord(0), kInlineSize - kLocalHeader);
    // A message record is never shorter than its header and payload start.
    QHL2::Message copy(0, std::max<std::size_t>(kLocalHeader + request, QHL2::Message::kPayloadOffset));
    std::memcpy(copy.data(), m_inline.data(), kLocalHeader + request);
    if (kLocalHeader + request < QHL2::Message::kPayloadOffset)
        copy.clearBytes(kLocalHeader + request, QHL2::Message::kPayloadOffset);
    return copy;
}

} // namespace OV::dawcontrol
