#pragma once

// Drag and drop. Windows made with the drop-target style take drags of texts, file lists and this program's own
// in-process data; the window system's drag calls become events for the window's facade (1300 to 1304), and a
// policy object, the current drag-and-drop delegate, reads drag data and starts drags out. Everything here runs on
// the UI thread; the process-wide drag state is that thread's.

#include "OV/UIA/ClipBoardFormat.h"
#include "OV/UIA/WindowEvents.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace OV::UIA {

class EventTarget;
class Picture;
class WindowBase;

inline constexpr uint32_t kDragRequestEventCode = 1300; // DragDropRequestEventData
inline constexpr uint32_t kDropEventCode = 1301;        // DragDropReceiveEventData
inline constexpr uint32_t kDragLeaveEventCode = 1303;   // DragLeaveEventData (empty)
inline constexpr uint32_t kDragEndEventCode = 1304;     // uint32_t: the drag's final effect

namespace DragDropSupport {
// Drop effects, and the two results of a finished drag.
enum DropEffect : uint32_t {
    kDropEffectNone = 0,
    kDropEffectCopy = 1,
    kDropEffectMove = 2,
    kDropEffectLink = 4,
    kDropEffectCancelled = 64,       // the user cancelled the drag
    kDropEffectNothingDropped = 128, // the drag ended where nothing took it
    kDropEffectScroll = 0x80000000u,
};
} // namespace DragDropSupport

// The results of data-object calls.
enum class DataObjectResult {
    Ok,
    SameFormat,       // a description's canonical form is itself
    FormatNotOffered, // no entry of that format, aspect and index, or a target device was named
    TargetDeviceRefused,
    StorageMismatch, // the entry exists in another storage kind
    IndexNotSupported,
    NotImplemented,
    AdviseNotSupported,
};

inline constexpr uint32_t kAspectContent = 1;
inline constexpr uint32_t kStorageBlock = 1; // a byte block, the only storage kind of this layer

// Which value a data-object entry holds.
struct FormatDescription {
    uint16_t formatId = 0;     // clipboard format id
    bool targetDevice = false; // a device the data is rendered for; never supported here
    uint32_t aspect = kAspectContent;
    int32_t index = -1;
    uint32_t storage = kStorageBlock;
    bool operator==(const FormatDescription&) const = default;
};

// Dragged or copied data: blocks of clipboard formats. Shared by its holders.
class DataObject {
public:
    virtual ~DataObject() = default;
    // The block of the described entry.
    virtual DataObjectResult getData(const FormatDescription& description, ClipBoardBlock& block) const = 0;
    virtual DataObjectResult queryGetData(const FormatDescription& description) const = 0;
    // The descriptions it offers; empty when it cannot tell.
    virtual std::vector<FormatDescription> formats() const = 0;
    // Whether a block in the internal format may be trusted: it came from this process.
    virtual bool fromThisProcess() const = 0;
};

// The data object this layer makes: entries kept in memory.
class DirectDataObject final : public DataObject {
public:
    DataObjectResult getData(const FormatDescription& description, ClipBoardBlock& block) const override;
    DataObjectResult queryGetData(const FormatDescription& description) const override;
    std::vector<FormatDescription> formats() const override;
    bool fromThisProcess() const override { return true; }

    // Always NotImplemented: a block cannot be written into the caller's storage.
    DataObjectResult getDataHere(const FormatDescription& description, ClipBoardBlock& block) const;
    // Sets out to the description without target device: SameFormat for index -1, else IndexNotSupported.
    DataObjectResult getCanonicalFormat(const FormatDescription& in, FormatDescription& out) const;
    // Replaces the entry of the same format, aspect and index, or adds one. TargetDeviceRefused for a target
    // device.
    DataObjectResult setData(const FormatDescription& description, ClipBoardBlock block);
    DataObjectResult advise() const { return DataObjectResult::AdviseNotSupported; }

private:
    struct Entry {
        FormatDescription description;
        ClipBoardBlock block;
    };
    const Entry* find(const FormatDescription& description) const;
    std::vector<Entry> m_entries;
};

// Holds one data object; copies share it.
class DataObjectHolder {
public:
    DataObjectHolder() = default;
    explicit DataObjectHolder(std::shared_ptr<const DataObject> object) : m_object(std::move(object)) {}
    const DataObject* get() const { return m_object.get(); }
    const std::shared_ptr<const DataObject>& shared() const { return m_object; }

private:
    std::shared_ptr<const DataObject> m_object;
};

// Base of in-process drag data; derived classes add the payload.
class DragDropData {
public:
    virtual ~DragDropData() = default;
    int32_t formatId = 0; // formatIdOf the data's format name
};

// A picture dragged along and the pointer's position inside it.
struct DragImage {
    std::shared_ptr<const Picture> picture;
    int32_t x = 0;
    int32_t y = 0;
};

struct DragDropRequestEventData {
    int32_t x = 0; // logical client units
    int32_t y = 0;
    uint32_t modifiers = 0;
    DataObjectHolder* data = nullptr;
    uint32_t chosenEffect = 0;            // out
    uint32_t allowedEffects = 0;          // what the source allows
    std::vector<EventTarget*> candidates; // out: targets that want the drag's events
    EventTarget* target = nullptr;        // out: the target that takes the drop

    // The effect for the requested ones by the modifiers: Shift+Ctrl link, Alt alone link (else move, else copy),
    // Ctrl copy, otherwise move (else copy). Nothing allowed of the request: chosen 0, target left.
    void chooseEffect(EventTarget* newTarget, uint32_t requested);
};

struct DragDropReceiveEventData {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t modifiers = 0;
    DataObjectHolder* data = nullptr;
    uint32_t effect = 0; // in: the effect chosen during the drag; what the drop reports
};

struct DragLeaveEventData {};

// The in-process format's payload: the data and the window it was dragged from. The block carries only a token;
// this process maps it to the payload while the drag runs.
struct InternalDragPayload {
    std::shared_ptr<DragDropData> data;
    WindowBase* sourceWindow = nullptr;
};

// The policy through which widgets read drag data and start drags.
class IDragDropDelegate {
public:
    virtual ~IDragDropDelegate() = default;
    virtual DragDropData* internalDataOf(const DragDropRequestEventData& event, int32_t formatId) = 0;
    virtual bool readFormat(const DataObjectHolder* data, ClipBoardFormat& format) = 0;
    virtual bool hasInternalData(const DragDropRequestEventData& event, int32_t formatId) = 0;
    virtual bool hasFormat(const DataObjectHolder* data, const ClipBoardFormatHandle& handle) = 0;
    virtual std::pair<std::vector<std::string>, bool> fileListOf(const DataObjectHolder* data) = 0;
    virtual std::pair<std::string, bool> textOf(const DataObjectHolder* data) = 0;
    virtual DragDropData* internalData(const DataObjectHolder* data) = 0;
    virtual bool hasText(const DataObjectHolder* data) = 0;
    virtual bool hasFileList(const DataObjectHolder* data) = 0;
    virtual int32_t formatIdOf(const std::string& name) = 0;
    virtual void startTextDrag(const std::string& text, uint32_t allowedEffects, std::shared_ptr<DragImage> image,
                               std::function<void()> completion) = 0;
    virtual void startDataDrag(std::shared_ptr<DragDropData> data, uint32_t allowedEffects, WindowBase* sourceWindow,
                               std::shared_ptr<DragImage> image, std::function<void()> completion) = 0;
    virtual void startSourceDrag(EventTarget* sourceTarget, std::shared_ptr<DragDropData> data, uint32_t allowedEffects,
                                 WindowBase* sourceWindow, std::shared_ptr<DragImage> image,
                                 std::function<void()> completion) = 0;
    virtual const DataObject* sourceOf(const DataObjectHolder* data) = 0;
};

// Does nothing and reads nothing.
class NOPDragDropDelegate final : public IDragDropDelegate {
public:
    DragDropData* internalDataOf(const DragDropRequestEventData&, int32_t) override { return nullptr; }
    bool readFormat(const DataObjectHolder*, ClipBoardFormat&) override { return false; }
    bool hasInternalData(const DragDropRequestEventData&, int32_t) override { return false; }
    bool hasFormat(const DataObjectHolder*, const ClipBoardFormatHandle&) override { return false; }
    std::pair<std::vector<std::string>, bool> fileListOf(const DataObjectHolder*) override { return {{}, false}; }
    std::pair<std::string, bool> textOf(const DataObjectHolder*) override { return {{}, false}; }
    DragDropData* internalData(const DataObjectHolder*) override { return nullptr; }
    bool hasText(const DataObjectHolder*) override { return false; }
    bool hasFileList(const DataObjectHolder*) override { return false; }
    int32_t formatIdOf(const std::string&) override { return 0; }
    void startTextDrag(const std::string&, uint32_t, std::shared_ptr<DragImage>, std::function<void()>) override {}
    void startDataDrag(std::shared_ptr<DragDropData>, uint32_t, WindowBase*, std::shared_ptr<DragImage>,
                       std::function<void()>) override {}
    void startSourceDrag(EventTarget*, std::shared_ptr<DragDropData>, uint32_t, WindowBase*, std::shared_ptr<DragImage>,
                         std::function<void()>) override {}
    const DataObject* sourceOf(const DataObjectHolder*) override { return nullptr; }
};

// Reads through the data objects and drags through the window system.
class WindowingDragDropDelegate final : public IDragDropDelegate {
public:
    DragDropData* internalDataOf(const DragDropRequestEventData& event, int32_t formatId) override;
    bool readFormat(const DataObjectHolder* data, ClipBoardFormat& format) override;
    bool hasInternalData(const DragDropRequestEventData& event, int32_t formatId) override;
    bool hasFormat(const DataObjectHolder* data, const ClipBoardFormatHandle& handle) override;
    std::pair<std::vector<std::string>, bool> fileListOf(const DataObjectHolder* data) override;
    std::pair<std::string, bool> textOf(const DataObjectHolder* data) override;
    DragDropData* internalData(const DataObjectHolder* data) override;
    bool hasText(const DataObjectHolder* data) override;
    bool hasFileList(const DataObjectHolder* data) override;
    int32_t formatIdOf(const std::string& name) override;
    void startTextDrag(const std::string& text, uint32_t allowedEffects, std::shared_ptr<DragImage> image,
                       std::function<void()> completion) override;
    void startDataDrag(std::shared_ptr<DragDropData> data, uint32_t allowedEffects, WindowBase* sourceWindow,
                       std::shared_ptr<DragImage> image, std::function<void()> completion) override;
    void startSourceDrag(EventTarget* sourceTarget, std::shared_ptr<DragDropData> data, uint32_t allowedEffects,
                         WindowBase* sourceWindow, std::shared_ptr<DragImage> image,
                         std::function<void()> completion) override;
    const DataObject* sourceOf(const DataObjectHolder* data) override;
};

// Makes the delegate current and deletes the previous one; null installs a new no-op delegate.
void setDragDropDelegate(std::unique_ptr<IDragDropDelegate> delegate);
IDragDropDelegate& dragDropDelegate();

// Forwarders to the current delegate.
DragDropData* dragDropInternalData(const DataObjectHolder* data);
void startTextDrag(const std::string& text, uint32_t allowedEffects, std::shared_ptr<DragImage> image,
                   std::function<void()> completion);
void startDataDrag(std::shared_ptr<DragDropData> data, uint32_t allowedEffects, WindowBase* sourceWindow,
                   std::shared_ptr<DragImage> image, std::function<void()> completion);
bool dragDropReadFormat(const DataObjectHolder* data, ClipBoardFormat& format);
bool dragDropHasFormat(const DataObjectHolder* data, const ClipBoardFormatHandle& handle);
std::pair<std::vector<std::string>, bool> dragDropFileListOf(const DataObjectHolder* data);
std::pair<std::string, bool> dragDropTextOf(const DataObjectHolder* data);
bool dragDropHasText(const DataObjectHolder* data);
bool dragDropHasFileList(const DataObjectHolder* data);
int32_t dragDropFormatIdOf(const std::string& name);

// The process-wide id of a format name: the same name the same id; the first name gets 0x3F3F3F40.
int32_t formatIdOf(const std::string& name);

// Reads the format's value from the data; false when it is not offered or does not decode. A block in the
// internal format is read only from data of this process.
bool readDataObjectFormat(const DataObjectHolder* holder, ClipBoardFormat& format);
bool dataObjectHasFormat(const DataObjectHolder* holder, const ClipBoardFormatHandle& handle);
// A holder of a new data object with the format's value; an empty holder when the value cannot be encoded.
DataObjectHolder makeDataObject(const ClipBoardFormat& format);

// The in-process payload a token stands for while its drag runs; none for an unknown token.
std::optional<InternalDragPayload> internalDragPayload(const GP::Uuid& token);

// The drag dispatch of a window. dispatchDragOver sends 1300 to the window (refusing in-process data from another
// window) and notifies the last request's candidates; it answers whether the window took the request.
bool dispatchDragOver(DragDropRequestEventData& record, WindowBase& window);
// Sends the current target 1301 (when an effect was chosen) and 1303; answers what 1301 answered.
bool dispatchDrop(DragDropReceiveEventData& record);
void dispatchDragLeave();
// Sends the drag's source target 1304 with the effect and notifies the candidates.
void dispatchDragEnd(uint32_t effect);

// A window going away: the drag no longer names it as its target, a candidate or its source (a drop handler's
// data read turns the loop, where a timer may destroy a window the drag still holds).
void forgetDragTarget(const EventTarget* target);

// The current drop target and effect of the drag over this program's windows (for the window's answer).
EventTarget* currentDropTarget();
uint32_t currentDropEffect();

// The mix-in of widgets that start drags with a press and a move.
class DropSource {
public:
    virtual ~DropSource() = default;
    // Whether a drag may start from this press; the pane is the widget library's.
    virtual bool canStartDrag(const MouseEventData& event, void* pane) = 0;
    virtual void setDragDelay(uint32_t ms) { dragDelay = ms; }

    // Arms the gesture at the event's position when canStartDrag agrees; true then.
    bool armDragGesture(const MouseEventData& event);
    // For pointer events (codes 1000 to 1005): 0 not part of a gesture, 1 a gesture goes on, 2 start the drag now.
    int handleDragGesture(uint32_t code, const MouseEventData& event, void* pane);

    int32_t pressX = 0;
    int32_t pressY = 0;
    uint32_t pressTime = 0; // milliseconds; 0 while no press is pending
    uint32_t dragDelay = 0; // milliseconds a press must last before a move starts the drag
    uint8_t enabled = 1;

protected:
    // Milliseconds of a steady clock, never 0.
    virtual uint32_t now() const;
};

} // namespace OV::UIA
