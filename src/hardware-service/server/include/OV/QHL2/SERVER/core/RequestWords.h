#pragma once

// Where a client request's received bytes end, and whether they reach a payload word: every payload word a handler
// reads is first checked against the request size (counted from the id), so a short request is refused instead of
// read past its end.

#include "OV/QHL2/Message.h"
#include "OV/QHL2/MessageViews.h"

#include <algorithm>
#include <cstddef>

namespace OV::QHL2::SERVER {

// The record offset where the request's bytes end, as its request size counts them.
inline size_t requestEnd(const Message& request) {
    return RecordFrame::kIdOffset + size_t(request.requestSize());
}

// The record offset where the received bytes end, never past the record itself: the end of what may be read as
// bytes.
inline size_t receivedEnd(const Message& request) {
    return std::min<size_t>(requestEnd(request), request.recordSize());
}

// The request reaches the whole word at offset (a word past the record itself reads as 0).
inline bool hasWord(const Message& request, size_t offset) {
    return requestEnd(request) >= offset + WordFrame::kWordSize;
}

} // namespace OV::QHL2::SERVER
