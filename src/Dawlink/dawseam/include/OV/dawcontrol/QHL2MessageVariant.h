#pragma once

// A copy of one hardware-library message as the A/M keyboards' queued clients keep it between the thread that
// delivers it and the service thread that handles it: inline room for a message of up to 1052 bytes (the three
// local header words, the id and the request bytes; an event message of 128 entries fills it exactly) and a copy on
// the heap that only long 'MS' messages use.
//
// Assigning copies by the message's code:
// - '@#', '@@', 'CN', 'DN', 'PN', 'VNf', 'VNu', 'eN', 'jN', 'pN', 'sN', 'tN', 'wN': the whole message inline; one
//   longer than the inline room cannot be a valid message of these kinds and is refused (logged, the variant then
//   holds the empty message);
// - 'MS': inline when its request size plus 12 fits, else on the heap;
// - any other code: nothing, the variant keeps what it held.

#include "OV/QHL2/Message.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace OV::dawcontrol {

class QHL2MessageVariant {
public:
    static constexpr std::size_t kInlineSize = 1052;

    // The empty message: request size 4, reply offset 16, reply size 0, id 0; no heap copy.
    QHL2MessageVariant();
    QHL2MessageVariant(const QHL2MessageVariant& other);
    QHL2MessageVariant& operator=(const QHL2MessageVariant& other);
    QHL2MessageVariant(QHL2MessageVariant&&) noexcept = default;
    QHL2MessageVariant& operator=(QHL2MessageVariant&&) noexcept = default;

    // Copies the message by its code (see above). Answers false when the message was refused or its kind is not
    // kept, so that nothing of it was copied.
    bool assign(const QHL2::Message& message);
    // Back to the empty message.
    void clear();

    // The held message as a message record: the heap copy when there is one, else the inline bytes.
    QHL2::Message message() const;
    bool onHeap() const { return m_heap != nullptr; }
    uint32_t code() const;

private:
    void setEmpty();
    uint32_t inlineWord(std::size_t offset) const;

    std::array<uint8_t, kInlineSize> m_inline{};
    std::unique_ptr<QHL2::Message> m_heap;
};

} // namespace OV::dawcontrol
