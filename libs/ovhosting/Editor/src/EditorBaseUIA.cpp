/*
 * Runs the window side of a plug-in's editor and passes a plug-in's ODS requests to handler
 * callbacks. The window object comes in through setWindow; openWindow then describes the native
 * window from the editor's rectangle and the placement and has the object create it. Calls that
 * act on the window do nothing, or give a default value, while isOpen() is false. Closing destroys
 * the native window but keeps the object, so the object and its window have separate lifetimes.
 * Callbacks may close the editor from inside a call, which is why m_window is tested again after
 * them.
 */
#include "OV/HOSTING/EditorBaseUIA.h"

#include "OV/GP/MemoryStorage.h"
#include "OV/GP/Stream.h"
#include "OV/HOSTING/PluginWindow.h"
#include "OV/UIA/WindowBase.h"
#include "OV/UIA/WindowDescription.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace OV::HOSTING {

namespace {

// Show states of a placement that ask for a top-level window: hidden, and shown as it is.
constexpr std::int32_t kShowStateHidden = 0;
constexpr std::int32_t kShowStateShown = 5;

// The options' flags that openWindow sets: size given as the client's, position given; and the one it clears.
constexpr std::uint32_t kOpenFlags = UIA::kDescSizeGiven | UIA::kDescClientSize;
constexpr std::uint32_t kPositionFlag = UIA::kDescPositionGiven;
constexpr std::uint32_t kClearedFlag = UIA::kDescClientPosition;

// A plug-in's request record: byte i, and the little-endian 32-bit value from byte i.
std::uint8_t byteAt(const void* record, std::size_t i) {
    return static_cast<const std::uint8_t*>(record)[i];
}

// Put together byte by byte because the records hold 32-bit values at odd offsets such as 1, 5 and
// 9, where a direct read would be misaligned. Bytes 01 02 00 00 give 0x201, which is 513; FF FF FF
// FF gives -1.
std::int32_t int32At(const void* record, std::size_t i) {
    const auto* bytes = static_cast<const std::uint8_t*>(record) + i;
    return static_cast<std::int32_t>(std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                                     std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24);
}

// A read stream over bytes it does not own.
class BorrowedReadStream : public GP::Stream {
public:
    // The base is constructed before m_storage, so it is handed only the address; the storage is
    // opened in the body, once it exists. The bytes must outlive the stream.
    BorrowedReadStream(const void* data, std::uint64_t size) : GP::Stream(&m_storage) { m_storage.open(data, size); }

private:
    GP::MemoryStorage m_storage;
};

// An unset handler is skipped, so an owner sets just the callbacks it wants.
template <class Handler, class... Arguments> void call(const Handler& handler, Arguments&&... arguments) {
    if (handler) {
        handler(std::forward<Arguments>(arguments)...);
    }
}

} // namespace

EditorBase::~EditorBase() = default;

// The differences are taken in 64 bits, since the distance between two 32-bit edges may not fit in
// 32. An inverted rectangle gives 0 instead of a negative size: left 100 and right 40 make -60,
// clamped to 0.
UIA::WindowSize editorRectSize(const UIA::WindowRect& rect) {
    const std::int64_t width = std::int64_t{rect.right} - rect.left;
    const std::int64_t height = std::int64_t{rect.bottom} - rect.top;
    return {static_cast<std::int32_t>(std::clamp<std::int64_t>(width, 0, INT32_MAX)),
            static_cast<std::int32_t>(std::clamp<std::int64_t>(height, 0, INT32_MAX))};
}

EditorBaseUIA::EditorBaseUIA() = default;

EditorBaseUIA::~EditorBaseUIA() {
    // The callbacks go first: deleting the window object must not call back into an owner that is going.
    m_closed = nullptr;
    m_closeRequested = nullptr;
    m_resized = nullptr;
    m_window.reset();
}

// Takes ownership and deletes the window object held before, without calling notifyClosed. Until
// an object is set here, openWindow has nothing to create a window in.
void EditorBaseUIA::setWindow(std::unique_ptr<UIA::Window> window) {
    m_window = std::move(window);
}

// Kinds handled in the first switch take value and pointer as they are; the others unpack a byte
// record behind the pointer and ignore value. An editor that is null or of another class is
// ignored, as is an unknown kind. The record carries no length here, so the sender must supply the
// bytes its kind reads: 13 for kind 26, a byte followed by three 32-bit values.
void EditorBaseUIA::dispatchODSRequest(EditorBase* editor, std::uint16_t kind, std::int64_t value, void* pointer) {
    auto* self = dynamic_cast<EditorBaseUIA*>(editor);
    if (self == nullptr) {
        return;
    }
    const ODSRequestHandlers& handlers = self->m_odsHandlers;
    const void* p = pointer;
    switch (kind) {
    case 6:
        call(handlers.handler1, value, pointer);
        return;
    case 17:
        if (pointer != nullptr) {
            // A negative size counts as an empty stream. The stream lives only until the handler
            // returns, so the handler must not keep its address.
            BorrowedReadStream stream(pointer, value > 0 ? std::uint64_t(value) : 0);
            call(handlers.handler2, &stream);
        } else {
            // Here a null pointer still reaches the handler, as a null stream, whereas kinds 34
            // and 35 drop the request.
            call(handlers.handler2, nullptr);
        }
        return;
    case 33:
        call(handlers.handler3, value, pointer);
        return;
    case 34:
        if (pointer != nullptr) {
            // The handler takes the pointer first and the value second, the reverse of kinds 6 and
            // 33.
            call(handlers.handler4, pointer, value);
        }
        return;
    case 35:
        if (pointer != nullptr) {
            call(handlers.handler5, pointer, value);
        }
        return;
    default:
        break;
    }
    // The remaining kinds read their arguments from the record.
    if (p == nullptr) {
        return;
    }
    switch (kind) {
    case 19:
        call(handlers.handler6, byteAt(p, 0), byteAt(p, 1) != 0);
        return;
    case 20:
        call(handlers.handler7, byteAt(p, 0), byteAt(p, 1));
        return;
    case 21:
        // The text starts at byte 1 and must end with a zero byte, as the string is built up to
        // it.
        call(handlers.handler8, byteAt(p, 0), std::string(static_cast<const char*>(p) + 1));
        return;
    case 27:
        call(handlers.handler9, byteAt(p, 0), byteAt(p, 1));
        return;
    case 22:
        call(handlers.handler10, byteAt(p, 0) != 0);
        return;
    case 23:
        call(handlers.handler11, byteAt(p, 0), byteAt(p, 1));
        return;
    case 25:
        call(handlers.handler12, byteAt(p, 0), int32At(p, 1));
        return;
    case 24:
        call(handlers.handler13, byteAt(p, 0), int32At(p, 1));
        return;
    case 26:
        call(handlers.handler14, byteAt(p, 0), int32At(p, 1), int32At(p, 5), int32At(p, 9));
        return;
    default:
        return;
    }
}

// closeWindow calls this while the native window still exists, so the callback can still read its
// size or placement.
void EditorBaseUIA::notifyClosed() {
    call(m_closed);
}

void EditorBaseUIA::requestClose() {
    call(m_closeRequested);
}

void EditorBaseUIA::onResized() {
    call(m_resized);
}

// With no editor nothing is opened and nothing is reported; isOpen() tells the caller the outcome.
void EditorBaseUIA::open(NativeWindowHandle parent, const UIA::WindowPlacementInfo& placement) {
    if (hasEditor()) {
        openWindow(parent, placement);
    }
}

// The window is closed first so that the closed callback still runs. The callbacks are then
// dropped, so an owner that opens the editor again has to set them again.
void EditorBaseUIA::close() {
    closeWindow();
    m_closed = nullptr;
    m_closeRequested = nullptr;
    m_resized = nullptr;
}

// A window object alone does not count as open: it also needs its platform window and a native
// handle that is not 0.
bool EditorBaseUIA::isOpen() const {
    return m_window && m_window->impl() != nullptr && m_window->nativeHandle() != 0;
}

// A window that is already visible is still raised, so calling this again brings it to the front.
void EditorBaseUIA::show() {
    if (!isOpen()) {
        return;
    }
    if (!m_window->isVisible()) {
        m_window->setVisible(true);
    }
    if (m_window) { // the before-show event may have closed it
        m_window->raise();
    }
}

void EditorBaseUIA::hide() {
    if (isVisible()) {
        m_window->setVisible(false);
    }
}

bool EditorBaseUIA::isVisible() const {
    return isOpen() && m_window->isVisible();
}

// Tells the kind of window object, open or not; false when there is none, as the cast of a null
// pointer gives null.
bool EditorBaseUIA::isChildWindow() const {
    return dynamic_cast<const UIA::ChildWindow*>(m_window.get()) != nullptr;
}

void EditorBaseUIA::setParentWindow(NativeWindowHandle parent) {
    if (isOpen()) {
        m_window->setParent(parent);
    }
}

void EditorBaseUIA::placement(UIA::WindowPlacementInfo& placement) const {
    if (isOpen()) {
        m_window->placement(placement);
    }
}

// State and position come from the caller, but the client size is replaced with the editor's
// current one. A placement stored at 800 x 600 for an editor that now measures 640 x 480 is
// applied as 640 x 480.
void EditorBaseUIA::setPlacement(const UIA::WindowPlacementInfo& placement) {
    if (!isOpen()) {
        return;
    }
    UIA::WindowPlacementInfo sized = placement;
    sized.normalClientSize = editorRectSize(rect());
    m_window->setPlacement(sized);
}

void EditorBaseUIA::setSize(UIA::WindowSize size, std::uint32_t kind) {
    if (isOpen()) {
        m_window->setSize(size, kind);
    }
}

UIA::WindowSize EditorBaseUIA::size(std::uint32_t kind) const {
    return isOpen() ? m_window->size(kind) : UIA::WindowSize{};
}

void EditorBaseUIA::setPosition(UIA::WindowPoint point, bool scaled) {
    if (isOpen()) {
        m_window->setPosition(point, scaled);
    }
}

UIA::WindowPoint EditorBaseUIA::position() const {
    return isOpen() ? m_window->position() : UIA::WindowPoint{};
}

void EditorBaseUIA::closeWindow() {
    if (!isOpen()) {
        return;
    }
    notifyClosed();
    if (m_window) { // the closed callback may have closed the editor itself
        m_window->destroyPlatformWindow();
    }
}

// Needs a window object without a native window; an open one is left as it is. Failure is not
// returned, so callers check isOpen() afterwards.
void EditorBaseUIA::openWindow(NativeWindowHandle parent, const UIA::WindowPlacementInfo& placement) {
    if (isOpen() || !m_window) {
        return;
    }
    UIA::WindowDescription options;
    // A parent of 0 leaves the parent flag unset, so the description names no parent.
    if (parent != 0) {
        options.flags |= UIA::kDescParentGiven;
        options.parentNative = parent;
    }
    const UIA::WindowSize size = editorRectSize(rect());
    // Right and bottom hold the bare size until the position is known and added below. An editor
    // of 640 x 480 placed at 100, 50 ends as left 100, top 50, right 740, bottom 530.
    options.right = size.width;
    options.bottom = size.height;
    options.flags |= kOpenFlags;
    // The placement's position when it lies on the screen, else the screen's origin.
    const UIA::WindowPoint at =
        UIA::isOnScreen(placement.normalPosition) ? placement.normalPosition : UIA::WindowPoint{};
    options.left = at.x;
    options.top = at.y;
    options.right += at.x;
    options.bottom += at.y;
    options.flags = (options.flags & ~kClearedFlag) | kPositionFlag;
    options.style = canResize() ? UIA::kStyleResizable : UIA::kStyleFixedSize;
    // UIA::Window does not itself offer create(options), so the cast goes across to the plug-in
    // interface. A window object without that interface gets no native window.
    if (auto* pluginWindow = dynamic_cast<IPluginWindowBase*>(m_window.get())) {
        pluginWindow->create(options);
    }
}

NativeWindowHandle EditorBaseUIA::nativeHandle() const {
    return m_window ? m_window->nativeHandle() : 0;
}

// States other than 0 and 5 give false; a placement with state 1, for example, does not ask for a
// top-level window.
bool EditorBaseUIA::isTopLevelPlacement(const UIA::WindowPlacementInfo& placement) const {
    return placement.state == kShowStateHidden || placement.state == kShowStateShown;
}

} // namespace OV::HOSTING
