// The widget side of drag and drop: drop handlers chosen per drag move, and the press-and-move gesture that starts
// a drag from a widget.

#include "OV/QWL/DragDrop.h"

#include "OV/QWL/Pane.h"
#include "OV/UIA/WindowEvents.h"

#include <algorithm>

namespace OV::QWL {

namespace DETAIL {

tExternalDragDropFunction::tExternalDragDropFunction(TestFunction testFunction, ReceiveFunction receiveFunction,
                                                     EndFunction endFunction)
    : tDragDropFunction(std::move(endFunction)), test(std::move(testFunction)), receive(std::move(receiveFunction)) {}

bool tExternalDragDropFunction::handle(UIA::DragDropReceiveEventData* event) {
    return receive(event);
}

tInternalDragDropFunction::tInternalDragDropFunction(std::int32_t formatId, TestFunction testFunction,
                                                     PayloadFunction payloadReceive, EndFunction endFunction)
    : tDragDropFunction(std::move(endFunction)), test(std::move(testFunction)), format(formatId) {
    receive = [formatId, payloadReceive = std::move(payloadReceive)](UIA::DragDropReceiveEventData* event) {
        UIA::DragDropData* data = UIA::dragDropInternalData(event->data);
        if (data == nullptr || data->formatId != formatId)
            return false;
        payloadReceive(event, data);
        return true;
    };
}

bool tInternalDragDropFunction::handle(UIA::DragDropReceiveEventData* event) {
    return receive(event);
}

bool DragDelegateSource::canStartDrag(const UIA::MouseEventData& event, void* /*pane*/) {
    UIA::MouseEventData copy = event;
    return askDragDelegate(&copy);
}

} // namespace DETAIL

bool acceptDrag(DragDropEventTarget* widget, UIA::DragDropRequestEventData* request, std::uint32_t effects) {
    request->chooseEffect(widget, effects);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Drop target

DragDropEventTarget::~DragDropEventTarget() {
    // Only a target that ever accepted a drag can be named by the platform's drag state: others never touch it.
    if (m_namedByDrag)
        UIA::forgetDragTarget(this);
}

// Handlers are taken by index: a test may register further handlers while the list is walked.
bool DragDropEventTarget::selectHandler(UIA::DragDropRequestEventData* request) {
    if (!m_internalHandlers.empty()) {
        if (UIA::DragDropData* data = UIA::dragDropInternalData(request->data)) {
            for (std::size_t i = 0; i < m_internalHandlers.size(); ++i) {
                const InternalHandler handler = m_internalHandlers[i];
                if (handler->format == data->formatId && handler->test(request, data)) {
                    m_activeHandler = handler.get();
                    return true;
                }
            }
        }
    }
    for (std::size_t i = 0; i < m_externalHandlers.size(); ++i) {
        const ExternalHandler handler = m_externalHandlers[i];
        if (handler->test(request)) {
            m_activeHandler = handler.get();
            return true;
        }
    }
    return false;
}

bool DragDropEventTarget::onEvent(std::uint32_t code, void* data) {
    switch (code) {
    case UIA::kDragRequestEventCode: {
        m_activeHandler = nullptr;
        auto* request = static_cast<UIA::DragDropRequestEventData*>(data);
        if (request == nullptr)
            return false;
        const bool accepted = selectHandler(request);
        // The drag names this target when it took the request or a handler made it a candidate for notifications.
        m_namedByDrag =
            m_namedByDrag || accepted ||
            std::find(request->candidates.begin(), request->candidates.end(), this) != request->candidates.end();
        return accepted;
    }
    case UIA::kDropEventCode:
        return m_activeHandler != nullptr && data != nullptr &&
               m_activeHandler->handle(static_cast<UIA::DragDropReceiveEventData*>(data));
    case UIA::kDragLeaveEventCode: {
        if (m_activeHandler == nullptr)
            return false;
        // Cleared first: the end callback may start the next drag.
        DETAIL::tDragDropFunction* const ended = std::exchange(m_activeHandler, nullptr);
        if (ended->end)
            ended->end();
        return true;
    }
    default:
        return false;
    }
}

void DragDropEventTarget::onNotification(std::uint32_t code, void* /*data*/) {
    if (code != UIA::kDragLeaveEventCode)
        return;
    // A listener's end may add listeners: the ones present now are told.
    const auto listeners = m_endListeners;
    for (const auto& listener : listeners) {
        if (listener->end)
            listener->end();
    }
}

void DragDropEventTarget::addDropHandler(ExternalHandler handler) {
    if (handler)
        m_externalHandlers.push_back(std::move(handler));
}

void DragDropEventTarget::addInternalDropHandler(InternalHandler handler) {
    if (handler)
        m_internalHandlers.push_back(std::move(handler));
}

void DragDropEventTarget::addDragEndListener(std::shared_ptr<DETAIL::tDragDropFunction> listener) {
    if (listener)
        m_endListeners.push_back(std::move(listener));
}

namespace {

// An outside handler for one kind of data: its test runs only for drags that carry the kind, its receive gets the
// data read at the drop, and a drop whose data cannot be read is refused.
template <class Value, class Receive>
std::shared_ptr<DETAIL::tExternalDragDropFunction>
readingHandler(bool (*carries)(const UIA::DataObjectHolder*),
               std::pair<Value, bool> (*read)(const UIA::DataObjectHolder*),
               std::function<bool(UIA::DragDropRequestEventData*)> test, Receive receive, std::function<void()> end) {
    return std::make_shared<DETAIL::tExternalDragDropFunction>(
        [carries, test = std::move(test)](UIA::DragDropRequestEventData* request) {
            return carries(request->data) && test(request);
        },
        [read, receive = std::move(receive)](UIA::DragDropReceiveEventData* event) {
            const auto [value, wasRead] = read(event->data);
            return wasRead && receive(event, value);
        },
        std::move(end));
}

} // namespace

void DragDropEventTarget::addFileDropHandler(FileTest test, FileReceive receive, std::function<void()> end) {
    addDropHandler(readingHandler(&UIA::dragDropHasFileList, &UIA::dragDropFileListOf, std::move(test),
                                  std::move(receive), std::move(end)));
}

void DragDropEventTarget::addTextDropHandler(TextTest test, TextReceive receive, std::function<void()> end) {
    addDropHandler(readingHandler(&UIA::dragDropHasText, &UIA::dragDropTextOf, std::move(test), std::move(receive),
                                  std::move(end)));
}

// ---------------------------------------------------------------------------------------------------------------
// Drag source

void DragDropSource::setDragCallbacks(CanStartDragFunction canStart, StartDragFunction start) {
    canStartDrag = std::move(canStart);
    startDrag = std::move(start);
}

bool DragDropSource::askDragDelegate(UIA::MouseEventData* event) {
    return canStartDrag && canStartDrag(GP::Point{event->x, event->y});
}

int DragDropSource::filterPointer(unsigned code, UIA::MouseEventData* data, Pane* pane) {
    if (data == nullptr)
        return 0;
    switch (code) {
    case kWidgetPressCode + UIA::kMouseButtonLeft:
    case kWidgetReleaseCode + UIA::kMouseButtonLeft:
        // A release is tracked as a press that never arms: the gesture ends and the widget sees the release.
        return handleDragGesture(UIA::kPointerButtonEventCode, *data, pane);
    case kWidgetDragMoveCode + UIA::kMouseButtonLeft: {
        const int result = handleDragGesture(UIA::kPointerCapturedMoveEventCode, *data, pane);
        if (result != 2)
            return result;
        if (pane != nullptr)
            pane->cancelPointer();
        if (startDrag)
            startDrag(data);
        return 2;
    }
    case UIA::kPointerLeaveEventCode:
        handleDragGesture(code, *data, pane);
        return 0;
    default:
        return 0;
    }
}

} // namespace OV::QWL
