#pragma once

// The two drag-and-drop parts of every widget. A widget is an event target first, so that the platform's drop
// target reaches it with the drag codes, and a drag source second, asked by the pane before a pointer code reaches
// the widget.
//
// As a drop target a widget holds ordered handlers: in-process handlers of one registered data format, tried first,
// then handlers for data from outside (file lists, text). On every move of a drag over the widget (1300) the first
// handler whose test accepts becomes the active one; it receives the drop (1301) and hears the drag's end (1303).
// As a drag source a widget answers, through its canStartDrag callback, whether a press of the first button may
// begin a drag; a move far enough (and late enough) with the button held then calls its startDrag callback.
// UI thread only.

#include "OV/GP/Point.h"
#include "OV/UIA/DragDrop.h"
#include "OV/UIA/EventTarget.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OV::UIA {
struct MouseEventData;
}

namespace OV::QWL {

class Pane;
class DragDropEventTarget;

namespace DETAIL {

// A drop handler: what the active handler does with a drop, and what it runs when the drag ends.
class tDragDropFunction {
public:
    using EndFunction = std::function<void()>;

    explicit tDragDropFunction(EndFunction endFunction = {}) : end(std::move(endFunction)) {}
    virtual ~tDragDropFunction() = default;
    tDragDropFunction(const tDragDropFunction&) = delete;
    tDragDropFunction& operator=(const tDragDropFunction&) = delete;

    // Takes the drop; true when it was taken.
    virtual bool handle(UIA::DragDropReceiveEventData* event) = 0;

    EndFunction end; // may be empty
};

// A handler for data from outside the program: its test sees the request, its receive the drop.
class tExternalDragDropFunction : public tDragDropFunction {
public:
    using TestFunction = std::function<bool(UIA::DragDropRequestEventData*)>;
    using ReceiveFunction = std::function<bool(UIA::DragDropReceiveEventData*)>;

    tExternalDragDropFunction(TestFunction testFunction, ReceiveFunction receiveFunction, EndFunction endFunction = {});
    // Calls receive (an empty one throws std::bad_function_call).
    bool handle(UIA::DragDropReceiveEventData* event) override;

    TestFunction test;
    ReceiveFunction receive;
};

// A handler for this program's in-process data of one registered format (UIA::formatIdOf).
class tInternalDragDropFunction : public tDragDropFunction {
public:
    using TestFunction = std::function<bool(UIA::DragDropRequestEventData*, UIA::DragDropData*)>;
    using PayloadFunction = std::function<void(UIA::DragDropReceiveEventData*, UIA::DragDropData*)>;
    using ReceiveFunction = std::function<bool(UIA::DragDropReceiveEventData*)>;

    // receive becomes: the drag's in-process data of this format is handed to payloadReceive and the drop is taken;
    // a drop without such data is refused.
    tInternalDragDropFunction(std::int32_t formatId, TestFunction testFunction, PayloadFunction payloadReceive,
                              EndFunction endFunction = {});
    bool handle(UIA::DragDropReceiveEventData* event) override;

    TestFunction test;
    ReceiveFunction receive;
    std::int32_t format = 0;
};

// The platform drop source with its may-arm question turned into askDragDelegate, so that DragDropSource can keep
// canStartDrag as the name of its callback.
class DragDelegateSource : public UIA::DropSource {
public:
    virtual bool askDragDelegate(UIA::MouseEventData* event) = 0;

private:
    bool canStartDrag(const UIA::MouseEventData& event, void* pane) final;
};

} // namespace DETAIL

// Makes the widget the drop's target with the effect the modifiers pick among effects (bits of
// UIA::DragDropSupport::DropEffect); true, for use as the last step of a handler's test.
bool acceptDrag(DragDropEventTarget* widget, UIA::DragDropRequestEventData* request, std::uint32_t effects);

class DragDropEventTarget : public UIA::EventTarget {
public:
    using ExternalHandler = std::shared_ptr<DETAIL::tExternalDragDropFunction>;
    using InternalHandler = std::shared_ptr<DETAIL::tInternalDragDropFunction>;
    using FileTest = std::function<bool(UIA::DragDropRequestEventData*)>;
    using FileReceive = std::function<bool(UIA::DragDropReceiveEventData*, const std::vector<std::string>&)>;
    using TextTest = std::function<bool(UIA::DragDropRequestEventData*)>;
    using TextReceive = std::function<bool(UIA::DragDropReceiveEventData*, const std::string&)>;

    DragDropEventTarget() = default;
    // A target that took part in a drag is forgotten by the platform's drag, which would otherwise still name it.
    ~DragDropEventTarget() override;
    DragDropEventTarget(const DragDropEventTarget&) = delete;
    DragDropEventTarget& operator=(const DragDropEventTarget&) = delete;

    // 1300 picks the active handler (in-process ones of the drag's format first), 1301 hands it the drop, 1303
    // runs its end and clears it; answers whether the event was taken.
    bool onEvent(std::uint32_t code, void* data) override;
    // 1303: every end listener's end runs.
    void onNotification(std::uint32_t code, void* data) override;

    // Registration, in the order the handlers are tried. Handlers live as long as the widget.
    void addDropHandler(ExternalHandler handler);
    void addInternalDropHandler(InternalHandler handler);
    // Told about every drag end (1303 notifications) through its end callback.
    void addDragEndListener(std::shared_ptr<DETAIL::tDragDropFunction> listener);
    // A handler for dragged file lists: test sees the request of a drag that carries one, receive the dropped paths.
    void addFileDropHandler(FileTest test, FileReceive receive, std::function<void()> end = {});
    // The same for dragged text (UTF-8).
    void addTextDropHandler(TextTest test, TextReceive receive, std::function<void()> end = {});

    // The handler that accepted the last 1300; none at rest.
    const DETAIL::tDragDropFunction* getActiveDropHandler() const { return m_activeHandler; }

private:
    bool selectHandler(UIA::DragDropRequestEventData* request);

    std::vector<ExternalHandler> m_externalHandlers;
    std::vector<InternalHandler> m_internalHandlers;
    std::vector<std::shared_ptr<DETAIL::tDragDropFunction>> m_endListeners;
    DETAIL::tDragDropFunction* m_activeHandler = nullptr;
    bool m_namedByDrag = false;
};

class DragDropSource : public DETAIL::DragDelegateSource {
public:
    using StartDragFunction = std::function<void(UIA::MouseEventData*)>;
    using CanStartDragFunction = std::function<bool(const GP::Point&)>;

    // Both callbacks at once; a widget becomes a drag source with them.
    void setDragCallbacks(CanStartDragFunction canStart, StartDragFunction start);

    // True exactly when canStartDrag is set and agrees for the event's position.
    bool askDragDelegate(UIA::MouseEventData* event) override;

    // Offered every pointer code the pane sends the widget before its onPointer: 0 lets onPointer run, 1 takes the
    // code (a press that may begin a drag, or a move too short or too early), 2 takes it as the start of a drag
    // (the pane's hover and pressed widgets are dropped and startDrag runs).
    int filterPointer(unsigned code, UIA::MouseEventData* data, Pane* pane);

    StartDragFunction startDrag;
    CanStartDragFunction canStartDrag;
};

} // namespace OV::QWL
