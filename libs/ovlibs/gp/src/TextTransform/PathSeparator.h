#pragma once

// Both path separators the text transforms accept: '\' and '/'.

namespace OV::GP::TextTransformDetail {

inline bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

} // namespace OV::GP::TextTransformDetail
