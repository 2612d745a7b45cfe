#pragma once

// The library's progress dialog: a modal widget dialog with the platform's progress interface and a ready-made
// content (ProgressWidget) of the parts asked for: a title, a text line, a progress bar of 0 .. 1000 (or a marquee)
// and a cancel button. Calls for parts that were not made do nothing. Escape calls the cancel handler and ends the
// dialog; the cancel button calls it and leaves the dialog open. A timer job owned by the dialog opens it, steps only
// while it is up, and closes it when it ends. UI thread only.

#include "OV/QWL/Bar.h"
#include "OV/QWL/Dialog.h"
#include "OV/UIA/ProgressDialogImpl.h"

#include <cstdint>
#include <functional>
#include <string>

namespace OV::QWL {

// Parts bits of a progress dialog.
inline constexpr std::int32_t kProgressPartText = 0x1;
inline constexpr std::int32_t kProgressPartBar = 0x2;
inline constexpr std::int32_t kProgressPartTitle = 0x4;
inline constexpr std::int32_t kProgressPartMarquee = 0x8;
inline constexpr std::int32_t kProgressPartCancel = 0x10;

class ProgressDialog : public UIA::ProgressDialogImpl<Dialog> {
public:
    // "Root" (title, "Body" with text and progress bar, "Footer" with the cancel button) with the properties
    // "has_title", "has_text", "has_value" and "cancelable" on itself and on "Root".
    class ProgressWidget : public Bar {
    public:
        ProgressWidget(ProgressDialog& dialog, std::int32_t parts, const std::string& title);
    };

    ProgressDialog(UIA::WindowBase* owner, std::int32_t parts);
    ~ProgressDialog() override;

    // The cancel request (Escape) calls the cancel handler and ends the dialog.
    bool onEvent(std::uint32_t code, void* data) override;

    void setText(const std::string& text) override;
    void setValue(std::uint32_t value) override;
    void setCancelHandler(std::function<void()> handler) override;
    void setTitle(const std::string& text) override;
    void prepareShow() override;
    // The cancel button's caption; the button fits it.
    virtual void setCancelText(const std::string& text);

    std::int32_t getParts() const { return m_parts; }

private:
    void cancel();

    std::function<void(const std::string&)> m_titleFunction;
    std::function<void(const std::string&)> m_textFunction;
    std::function<void(std::uint32_t)> m_valueFunction;
    std::function<void(const std::string&)> m_cancelTextFunction;
    std::function<void()> m_cancelHandler;
    std::int32_t m_parts;
};

} // namespace OV::QWL
