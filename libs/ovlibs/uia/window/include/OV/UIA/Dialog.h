#pragma once

// Modal dialogs: a top-level window kept with its owner that a nested turn of the UI loop runs until the dialog
// ends. The dialog has no controls of its own; the widget library fills it with a child window when the dialog
// reports that it was created (1000000). While it runs, posted work, timers, the tick and paints go on, and the
// pointer and key input and the close requests of the program's other windows are ignored. The close box asks
// 1000012, Escape the cancel request 1000014; both go to the facade only.

#include "OV/UIA/WindowBase.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace OV::UIA {

inline constexpr uint32_t kCancelRequestEventCode = 1000014; // bool, true on entry; false keeps the dialog

// closeFlags bits.
inline constexpr int32_t kDialogMayClose = 0x1;  // the close box ends the dialog
inline constexpr int32_t kDialogMayCancel = 0x2; // Escape ends the dialog

namespace DETAIL {
class DialogImpl;
struct DialogRun;
} // namespace DETAIL

class Dialog : public WindowBase {
public:
    Dialog() = default;
    // Destroys the dialog's window first.
    ~Dialog() override;

    // 1000012 answers closeFlags bit 0 into the bool, 1000014 bit 1; both return true. Other codes false.
    bool onEvent(uint32_t code, void* data) override;

    // Any thread. False while no dialog runs. Sets closeFlags to 3, then ends the dialog: at once on the thread
    // that runs it, else by posting the close and cancel commands to the dialog's window. True.
    bool close();
    // UI thread: ends the running dialog (nothing when none runs).
    void end();

    // While the dialog runs, a close request for another of the program's windows is kept instead of dropped, and
    // handed to that window once the dialog has ended and the loop turns again (a start-up splash: the user's close
    // of the window behind it is carried out once that window is up). Set before the dialog runs.
    void keepOtherWindowsCloseRequests(bool keep) { m_keepsCloseRequests = keep; }

    std::atomic<int32_t> closeFlags{kDialogMayClose | kDialogMayCancel};
    int32_t result = -1; // for the dialog's users; this layer does not read it

private:
    friend class DETAIL::DialogImpl;
    friend bool runDialogFromDescription(Dialog& dialog, const WindowDescription& description);

    // The running dialog's window and thread, for close() from other threads: the thread is written before the
    // window is published.
    std::atomic<uint64_t> m_runningNative{0};
    std::thread::id m_runThread;
    DETAIL::DialogRun* m_run = nullptr; // UI thread
    bool m_keepsCloseRequests = false;
};

// Creates the dialog's window from the description (its own reading of style, Dialog template rules) and runs it
// modally on the calling UI thread until it ends. True when the dialog ran and ended; false when it could not be
// created: another dialog is being created, the owner is gone, there is no application loop to run it, or the
// window system refused the window.
bool runDialogFromDescription(Dialog& dialog, const WindowDescription& description);

} // namespace OV::UIA
