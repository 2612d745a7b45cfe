#pragma once

// The editor part of a hosted plug-in. The window side (plug-in windows over the UI layer) builds on this; here are
// the operations the plug-in hosts call on their own.

#include <cstdint>

namespace OV::HOSTING {

class EditorBase {
public:
    virtual ~EditorBase() = default;

    // True when the plug-in has an editor of its own.
    virtual bool hasEditor() const = 0;
    virtual bool isOpen() const = 0;
    // Resizes the open editor window's client area; nothing while closed.
    virtual void setSize(std::int32_t width, std::int32_t height) = 0;
    // An integration-standard request that the plug-in sent to its host for its editor.
    virtual void onODSRequest(std::uint16_t code, std::int64_t value, void* pointer) = 0;

protected:
    EditorBase() = default;
    EditorBase(const EditorBase&) = default;
    EditorBase& operator=(const EditorBase&) = default;
};

} // namespace OV::HOSTING
