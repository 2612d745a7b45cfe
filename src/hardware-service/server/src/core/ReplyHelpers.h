#pragma once

// Replies written into request records, and the protocol-2 form of a string notification.

#include "OV/QHL2/Message.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace OV::QHL2::SERVER {

// Word 16 = 'true' or 0; reply at 16, 4 bytes.
void setBoolReply(Message& message, bool value);
// Word 24 = code; reply at 24, 4 bytes, but only when the reply offset or size was 0.
void setErrorReply(Message& message, uint32_t code);
// Status 'true' at 24 and the two counted names from 28 (reply at 24, L1 + L2 + 16 bytes); when either name is
// empty, words 24, 28 and 32 are 0 and the reply is 12 bytes at 24.
void setReplyPortNames(Message& message, std::string_view first, std::string_view second);
// Protocol version 2; the text as UTF-16 with its count in units at 24 (at most 512 with the zero) and the units
// from 28; reply at 24, count x 2 + 4 bytes. (The 8-bit form is Message::setReplyStringUTF8.)
void setReplyWideString(Message& message, std::string_view text);

// A string notification for a protocol-2 client: the code in protocol 2, word 16 = 0, word 20 as given, the text
// as UTF-16 with its count at 24 (at most 512 units with the zero); request size count x 2 + 16, reply at 16, none.
Message protocol2StringNotification(uint32_t code, uint32_t word20, std::string_view text);

} // namespace OV::QHL2::SERVER
