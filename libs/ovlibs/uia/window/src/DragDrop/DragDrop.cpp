/*
 * Carries drags in both directions between the window system and the event targets, around one
 * process-wide state. Incoming input reaches handleDropTargetInput, which wraps the offered data
 * and passes it to the dispatch functions; the target settled by the latest move is the one that
 * gets the drop. An outgoing drag starts through the installed delegate, blocks in a modal loop
 * until dragFinished stores the result, then sends the end event and runs the completion.
 * In-process data crosses the window system as a token that is looked up again in the state.
 * Targets are held as raw pointers, so forgetDragTarget has to be called before one goes away.
 */
#include "OV/UIA/DragDrop.h"

#include "../Window/DropTarget.h"

#include "../Window/WindowImplSystem.h"

#include "OV/GP/StringUtils.h"
#include "OV/UIA/AppModule.h"
#include "OV/UIA/Application.h"
#include "OV/UIA/EventTarget.h"
#include "OV/UIA/InputState.h"
#include "OV/UIA/Picture.h"
#include "OV/UIA/WindowBase.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <set>

namespace OV::UIA {

using namespace DragDropSupport;

namespace {

// The process-wide drag state. UI thread.
struct DragState {
    // Kept non-null: setDragDropDelegate puts a NOPDragDropDelegate in place of null, and
    // dragDropDelegate dereferences this unchecked.
    std::unique_ptr<IDragDropDelegate> delegate = std::make_unique<NOPDragDropDelegate>();
    // The target settled by the latest request, with the effect it would drop with. An effect of 0
    // beside a target means that a drop there sends it a leave but no drop event.
    EventTarget* currentTarget = nullptr;
    uint32_t currentEffect = 0;
    std::vector<EventTarget*> candidates;
    // The target and candidates of the drop being delivered: its handlers may turn the loop (reading the data),
    // and a window destroyed meanwhile is cleared here before it would be told more.
    EventTarget* dropTarget = nullptr;
    std::vector<EventTarget*> dropCandidates;
    EventTarget* sourceTarget = nullptr;
    std::shared_ptr<DragDropData> dragData;
    std::function<void()> completion;
    // An entry lives only while its beginDataDrag call runs, so the token of a finished drag finds
    // nothing.
    std::map<GP::Uuid, InternalDragPayload> payloads;
    std::optional<uint32_t> finishedEffect; // the window system's result of the drag started here
    std::map<std::string, int32_t> formatIds;
    int32_t formatIdCounter = 0x3F3F3F3F; // "????"
    // Native handles of the windows whose registration the window system accepted.
    std::set<uint64_t> dropTargets;
    std::map<uint64_t, DataObjectHolder> keptDrags; // the data of the drag over each drop target
};

DragState& dragState() {
    static DragState instance;
    return instance;
}

FormatDescription describeBlockFormat(uint16_t id) {
    FormatDescription description;
    description.formatId = id;
    return description;
}

// The data of a drag the window system offers, read under the clipboard's format names on demand.
class OfferDataObject final : public DataObject {
public:
    explicit OfferDataObject(std::shared_ptr<const Platform::DragOffer> offer) : m_offer(std::move(offer)) {}

    // Makes the same checks as the query before it asks the offer. A storage mismatch is reported
    // as a format not offered, so a caller that needs the difference has to call queryGetData.
    DataObjectResult getData(const FormatDescription& description, ClipBoardBlock& block) const override {
        const DataObjectResult query = queryGetData(description);
        if (query != DataObjectResult::Ok) {
            return query == DataObjectResult::StorageMismatch ? DataObjectResult::FormatNotOffered : query;
        }
        auto data = m_offer->data(clipBoardFormatName(description.formatId));
        if (!data) {
            return DataObjectResult::FormatNotOffered;
        }
        block = std::move(*data);
        return DataObjectResult::Ok;
    }
    DataObjectResult queryGetData(const FormatDescription& description) const override {
        if (description.targetDevice) {
            return DataObjectResult::TargetDeviceRefused;
        }
        // The offer is searched by name, not by id, so the id is first turned into its format
        // name. An id without a name, an aspect other than content or an index other than -1
        // counts as not offered.
        const std::string name = clipBoardFormatName(description.formatId);
        const auto names = m_offer->formatNames();
        if (name.empty() || description.aspect != kAspectContent || description.index != -1 ||
            std::find(names.begin(), names.end(), name) == names.end()) {
            return DataObjectResult::FormatNotOffered;
        }
        // Checked last, so a mismatch tells the caller that the format itself is there.
        return (description.storage & kStorageBlock) != 0 ? DataObjectResult::Ok : DataObjectResult::StorageMismatch;
    }
    // The formats this layer reads; other names of a foreign offer are not registered.
    std::vector<FormatDescription> formats() const override {
        std::vector<FormatDescription> result;
        for (const auto& name : m_offer->formatNames()) {
            for (const ClipBoardFormatHandle* handle :
                 {&textFormatHandle(), &fileListFormatHandle(), &internalFormatHandle()}) {
                if (name == handle->name()) {
                    result.push_back(describeBlockFormat(handle->id()));
                }
            }
        }
        return result;
    }
    bool fromThisProcess() const override { return m_offer->fromThisProcess(); }

private:
    std::shared_ptr<const Platform::DragOffer> m_offer;
};

uint32_t dragModifierBits(const Platform::ModifierKeys& keys) {
    return (keys.shift ? kModifierShift : 0) | (keys.control ? kModifierCtrl : 0) | (keys.alt ? kModifierAlt : 0);
}

void notifyDragCandidates(const std::vector<EventTarget*>& candidates, uint32_t code, void* data) {
    for (EventTarget* candidate : candidates) {
        candidate->sendNotification(code, data);
    }
}

// The window of the in-process data the holder carries, when it carries such data.
std::optional<InternalDragPayload> internalPayloadOf(const DataObjectHolder* holder) {
    InternalClipBoardFormat internal;
    if (!readDataObjectFormat(holder, internal)) {
        return std::nullopt;
    }
    // A token that is no longer in the payload table gives an empty result, just like foreign
    // data.
    return internalDragPayload(internal.token);
}

// The drag image as the window system shows it.
std::optional<Platform::DragPicture> dragPictureOf(const std::shared_ptr<DragImage>& image) {
    if (!image || !image->picture || image->picture->width() <= 0 || image->picture->height() <= 0 ||
        image->picture->pixels() == nullptr) {
        return std::nullopt;
    }
    const Picture& picture = *image->picture;
    Platform::DragPicture result;
    result.picture.width = picture.width();
    result.picture.height = picture.height();
    // Copies width times height pixels, taking the rows as contiguous; the size_t casts keep the
    // product from overflowing int.
    result.picture.pixels.assign(picture.pixels(),
                                 picture.pixels() + size_t(picture.width()) * size_t(picture.height()));
    result.hotspot = {image->x, image->y};
    return result;
}

// Runs the drag of the holder's data until the window system reports its end; answers the final effect.
uint32_t runDragDrop(const DataObjectHolder& holder, uint32_t allowedEffects, const std::shared_ptr<DragImage>& image) {
    DragState& drag = dragState();
    Platform::ClipboardContent content;
    if (const DataObject* object = holder.get()) {
        // Each format is rendered up front, so the window system is given finished blocks. A
        // format that fails to render is left out, and the drag goes on with the others.
        for (const FormatDescription& description : object->formats()) {
            ClipBoardBlock block;
            if (object->getData(description, block) == DataObjectResult::Ok) {
                content.emplace_back(clipBoardFormatName(description.formatId), std::move(block));
            }
        }
    }
    Application* application = getApplication();
    Platform::WindowSystem& system = Platform::windowSystem();
    // Reset before startDrag: a result left from an earlier drag would end the loop at once.
    drag.finishedEffect.reset();
    if (content.empty() || application == nullptr) {
        return kDropEffectNothingDropped;
    }
    system.setDragPicture(dragPictureOf(image));
    if (!system.startDrag(std::move(content), allowedEffects)) {
        return kDropEffectNothingDropped;
    }
    if (!application->runModalLoop([&drag] { return drag.finishedEffect.has_value(); })) {
        // A quit ended the program's loop: the drag is cancelled.
        system.cancelDrag();
        // Set here because the value is dereferenced below and a loop that ended early may have
        // left it empty.
        drag.finishedEffect = kDropEffectCancelled;
    }
    const uint32_t effect = *drag.finishedEffect;
    drag.finishedEffect.reset();
    // An effect of 0 is reported in the same way as a drag that could not start.
    return effect == 0 ? kDropEffectNothingDropped : effect;
}

// Blocks until the drag is over. The end event and the completion also run when the data cannot be
// encoded or the drag cannot start, so callers need no separate path for failure.
void beginDrag(EventTarget* sourceTarget, const ClipBoardFormat& format, uint32_t allowedEffects,
               const std::shared_ptr<DragImage>& image, std::function<void()> completion) {
    DragState& drag = dragState();
    drag.sourceTarget = sourceTarget;
    drag.completion = std::move(completion); // an earlier one is dropped uncalled
    const DataObjectHolder holder = makeDataObject(format);
    const uint32_t effect = runDragDrop(holder, allowedEffects, image);
    dispatchDragEnd(effect);
    // Taken out of the state before the call, so a completion that starts another drag can store
    // its own without destroying the one that is running.
    std::function<void()> done = std::move(drag.completion);
    drag.completion = nullptr;
    if (done) {
        done();
    }
}

// Only a random token goes into the dragged content; the data and its source window stay behind in
// the payload table.
void beginDataDrag(EventTarget* sourceTarget, std::shared_ptr<DragDropData> data, uint32_t allowedEffects,
                   WindowBase* sourceWindow, const std::shared_ptr<DragImage>& image,
                   std::function<void()> completion) {
    DragState& drag = dragState();
    drag.dragData = data;
    InternalClipBoardFormat internal;
    internal.token = GP::randomUuid();
    // Entered before the drag starts, since dispatchDragOver looks the token up, and erased only
    // after beginDrag returns, so the completion can still resolve it.
    drag.payloads[internal.token] = InternalDragPayload{std::move(data), sourceWindow};
    beginDrag(sourceTarget, internal, allowedEffects, image, std::move(completion));
    drag.payloads.erase(internal.token);
    drag.dragData.reset();
}

} // namespace

// --- data objects ----------------------------------------------------------------------------------------------

const DirectDataObject::Entry* DirectDataObject::find(const FormatDescription& description) const {
    // Storage is left out of the match, which lets queryGetData tell a format held in another
    // storage from one that is absent.
    for (const Entry& entry : m_entries) {
        if (entry.description.formatId == description.formatId && entry.description.aspect == description.aspect &&
            entry.description.index == description.index) {
            return &entry;
        }
    }
    return nullptr;
}

// Each refusal is FormatNotOffered here; queryGetData gives the finer reason. One shared storage
// bit is enough, and the caller gets a copy of the block.
DataObjectResult DirectDataObject::getData(const FormatDescription& description, ClipBoardBlock& block) const {
    const Entry* entry = description.targetDevice ? nullptr : find(description);
    if (entry == nullptr || (entry->description.storage & description.storage) == 0) {
        return DataObjectResult::FormatNotOffered;
    }
    block = entry->block;
    return DataObjectResult::Ok;
}

// Refuses any request to fill a block the caller supplies; getData is the way to read.
DataObjectResult DirectDataObject::getDataHere(const FormatDescription&, ClipBoardBlock&) const {
    return DataObjectResult::FormatNotOffered;
}

DataObjectResult DirectDataObject::queryGetData(const FormatDescription& description) const {
    if (description.targetDevice) {
        return DataObjectResult::TargetDeviceRefused;
    }
    const Entry* entry = find(description);
    if (entry == nullptr) {
        return DataObjectResult::FormatNotOffered;
    }
    return (entry->description.storage & description.storage) != 0 ? DataObjectResult::Ok
                                                                   : DataObjectResult::StorageMismatch;
}

// The description is written to out in both cases, with the target device removed; only an index
// of -1 is accepted.
DataObjectResult DirectDataObject::getCanonicalFormat(const FormatDescription& in, FormatDescription& out) const {
    out = in;
    out.targetDevice = false;
    return in.index == -1 ? DataObjectResult::SameFormat : DataObjectResult::IndexNotSupported;
}

DataObjectResult DirectDataObject::setData(const FormatDescription& description, ClipBoardBlock block) {
    if (description.targetDevice) {
        return DataObjectResult::TargetDeviceRefused;
    }
    // An entry with the same format, aspect and index is replaced, storage included, so each such
    // combination occurs at most once and find has a single match.
    for (Entry& entry : m_entries) {
        if (entry.description.formatId == description.formatId && entry.description.aspect == description.aspect &&
            entry.description.index == description.index) {
            entry.description.storage = description.storage;
            entry.block = std::move(block);
            return DataObjectResult::Ok;
        }
    }
    m_entries.push_back(Entry{description, std::move(block)});
    return DataObjectResult::Ok;
}

std::vector<FormatDescription> DirectDataObject::formats() const {
    std::vector<FormatDescription> result;
    for (const Entry& entry : m_entries) {
        result.push_back(entry.description);
    }
    return result;
}

// The format object supplies the id to ask for and decodes the block itself, so the result is true
// only when fetching and decoding both succeed. A null or empty holder and an id of 0 give false.
bool readDataObjectFormat(const DataObjectHolder* holder, ClipBoardFormat& format) {
    const DataObject* object = holder != nullptr ? holder->get() : nullptr;
    const uint16_t id = format.handle().id();
    if (object == nullptr || id == 0) {
        return false;
    }
    // The in-process format means something only in the process that wrote it.
    if (id == internalFormatHandle().id() && !object->fromThisProcess()) {
        return false;
    }
    ClipBoardBlock block;
    if (object->getData(describeBlockFormat(id), block) != DataObjectResult::Ok) {
        return false;
    }
    return format.decode(block);
}

// Asks without fetching or decoding, and without the process check made when reading, so true does
// not promise that readDataObjectFormat will succeed.
bool dataObjectHasFormat(const DataObjectHolder* holder, const ClipBoardFormatHandle& handle) {
    const DataObject* object = holder != nullptr ? holder->get() : nullptr;
    return object != nullptr && object->queryGetData(describeBlockFormat(handle.id())) == DataObjectResult::Ok;
}

// Gives an empty holder when encoding fails, which runDragDrop then treats as nothing to drag.
DataObjectHolder makeDataObject(const ClipBoardFormat& format) {
    ClipBoardBlock block;
    if (!format.encode(block)) {
        return DataObjectHolder();
    }
    auto object = std::make_shared<DirectDataObject>();
    object->setData(describeBlockFormat(format.handle().id()), std::move(block));
    return DataObjectHolder(std::move(object));
}

std::optional<InternalDragPayload> internalDragPayload(const GP::Uuid& token) {
    const auto& payloads = dragState().payloads;
    const auto found = payloads.find(token);
    if (found == payloads.end()) {
        return std::nullopt;
    }
    return found->second;
}

// Ids follow the order of first request. The counter is raised before use, so the first name gets
// 0x3F3F3F40 and the second 0x3F3F3F41. A name keeps its id while the process runs, but may get
// another one in the next run, so ids must not be stored.
int32_t formatIdOf(const std::string& name) {
    DragState& drag = dragState();
    const auto found = drag.formatIds.find(name);
    if (found != drag.formatIds.end()) {
        return found->second;
    }
    const int32_t id = ++drag.formatIdCounter;
    drag.formatIds.emplace(name, id);
    return id;
}

// --- effects and dispatch --------------------------------------------------------------------------------------

void DragDropRequestEventData::chooseEffect(EventTarget* newTarget, uint32_t requested) {
    // When nothing is left after masking, only the effect is reset and the record's target stays
    // as it was.
    const uint32_t offered = requested & allowedEffects;
    if (offered == 0) {
        chosenEffect = 0;
        return;
    }
    // With several effects on offer, Shift+Ctrl asks for a link, Alt alone for a link, then a
    // move, then a copy, and Ctrl for a copy; otherwise a move goes before a copy. Shift+Ctrl or
    // Ctrl falls through when its effect is not offered: Shift+Ctrl with only copy and move on
    // offer ends in the Ctrl branch and gives a copy.
    const uint32_t m = modifiers & (kModifierShift | kModifierCtrl | kModifierAlt);
    // The expression clears the lowest set bit, so 0 means a single effect: 0b100 & 0b011 is 0,
    // while 0b110 & 0b101 leaves 0b100. With one effect the modifiers do not matter.
    if ((offered & (offered - 1)) == 0) {
        chosenEffect = offered;
    } else if ((m & kModifierShift) != 0 && (m & kModifierCtrl) != 0 && (offered & kDropEffectLink) != 0) {
        chosenEffect = kDropEffectLink;
    } else if (m == kModifierAlt) {
        chosenEffect = (offered & kDropEffectLink) != 0   ? kDropEffectLink
                       : (offered & kDropEffectMove) != 0 ? kDropEffectMove
                                                          : kDropEffectCopy;
    } else if ((m & kModifierCtrl) != 0 && (offered & kDropEffectCopy) != 0) {
        chosenEffect = kDropEffectCopy;
    } else {
        chosenEffect = (offered & kDropEffectMove) != 0 ? kDropEffectMove : kDropEffectCopy;
    }
    target = newTarget;
}

// Runs for the enter and for each move, and settles the target anew each time. True means that the
// window accepted the request, which may be for scrolling alone.
bool dispatchDragOver(DragDropRequestEventData& record, WindowBase& window) {
    DragState& drag = dragState();
    EventTarget* const previous = drag.currentTarget;
    // Cleared before the request goes out, so a refusal leaves no target behind for a later drop.
    drag.currentTarget = nullptr;
    drag.currentEffect = 0;

    // In-process data is taken only by the window it was dragged from.
    if (const auto payload = internalPayloadOf(record.data);
        payload &&
        (payload->sourceWindow == nullptr || payload->sourceWindow->nativeHandle() != window.nativeHandle())) {
        // Windows are compared by native handle, and a payload without a source window is refused
        // by each window.
        if (previous != nullptr) {
            // The target lost the drag: it hears so, as any target that loses one.
            DragLeaveEventData leave;
            previous->sendEvent(kDragLeaveEventCode, &leave);
        }
        return false;
    }

    // These are the candidates of the previous request, copied because handlers may change the
    // stored list while it is walked. The ones gathered now are stored at the end and hear from
    // the next request on.
    const std::vector<EventTarget*> notified = drag.candidates;
    const bool accepted = window.sendEvent(kDragRequestEventCode, &record);
    notifyDragCandidates(notified, kDragRequestEventCode, &record);

    if (accepted) {
        if (record.target != nullptr) {
            drag.currentTarget = record.target;
            // Scrolling is not something to drop with, so its bit is removed here; the record's
            // chosenEffect keeps it for the answer to the window system.
            drag.currentEffect = record.chosenEffect & ~uint32_t(kDropEffectScroll);
        } else if (record.chosenEffect == kDropEffectScroll && !record.candidates.empty()) {
            // The request was for scrolling alone. The first candidate becomes current so that it
            // hears when the drag leaves, while the effect of 0 keeps dispatchDrop from sending it
            // a drop.
            drag.currentTarget = record.candidates.front();
            drag.currentEffect = 0;
        }
    }
    // Compared once the new target is known, so moving about within one target sends it no leave.
    if (previous != nullptr && previous != drag.currentTarget) {
        DragLeaveEventData leave;
        previous->sendEvent(kDragLeaveEventCode, &leave);
    }
    drag.candidates = record.candidates;
    return accepted;
}

// Tells the drop's candidates that are still alive, in order.
void notifyDropCandidates(DragState& drag, uint32_t code, void* data) {
    // Walked by index, reading each slot anew: forgetDragTarget may null a slot while a handler
    // runs. Erasing it instead would shift the rest and make this loop skip one.
    for (size_t i = 0; i < drag.dropCandidates.size(); ++i) {
        if (EventTarget* const candidate = drag.dropCandidates[i]) {
            candidate->sendNotification(code, data);
        }
    }
}

// Delivers to the target and with the effect that the last dispatchDragOver settled, without
// asking again. The result is the target's answer to the drop event, and false when there is no
// target or its effect is 0. Target and candidates hear a leave after the drop.
bool dispatchDrop(DragDropReceiveEventData& record) {
    DragState& drag = dragState();
    EventTarget* const target = drag.currentTarget;
    drag.currentTarget = nullptr;
    bool result = false;
    if (target != nullptr) {
        drag.dropTarget = target;
        drag.dropCandidates = drag.candidates;
        record.effect = drag.currentEffect;
        if (record.effect != 0) {
            result = target->sendEvent(kDropEventCode, &record);
            notifyDropCandidates(drag, kDropEventCode, &record);
        }
        DragLeaveEventData leave;
        // Read from the state instead of the local pointer: if a drop handler destroyed the
        // target, forgetDragTarget has set this to null.
        if (drag.dropTarget != nullptr) {
            drag.dropTarget->sendEvent(kDragLeaveEventCode, &leave);
        }
        notifyDropCandidates(drag, kDragLeaveEventCode, &leave);
        drag.dropTarget = nullptr;
        drag.dropCandidates.clear();
    }
    drag.currentEffect = 0;
    drag.candidates.clear();
    return result;
}

// The state is emptied before the first event goes out, so another leave that arrives while the
// handlers run does not tell the same targets twice.
void dispatchDragLeave() {
    DragState& drag = dragState();
    EventTarget* const target = drag.currentTarget;
    drag.currentTarget = nullptr;
    drag.currentEffect = 0;
    const std::vector<EventTarget*> candidates = std::move(drag.candidates);
    // A moved-from vector has unspecified contents, so it is cleared explicitly.
    drag.candidates.clear();
    DragLeaveEventData leave;
    if (target != nullptr) {
        target->sendEvent(kDragLeaveEventCode, &leave);
    }
    notifyDragCandidates(candidates, kDragLeaveEventCode, &leave);
}

// Source and candidates are handed a pointer to the same local effect, valid only during the call.
// The source pointer is taken from the state, where forgetDragTarget clears it if the source goes
// away during the drag.
void dispatchDragEnd(uint32_t effect) {
    DragState& drag = dragState();
    EventTarget* const source = drag.sourceTarget;
    drag.sourceTarget = nullptr;
    const std::vector<EventTarget*> candidates = std::move(drag.candidates);
    drag.candidates.clear();
    if (source != nullptr) {
        source->sendEvent(kDragEndEventCode, &effect);
    }
    notifyDragCandidates(candidates, kDragEndEventCode, &effect);
}

// Removes a target from the running drag and from the drop being delivered. It only compares
// pointers and calls nothing on the target, so it can be used while the target is being torn down.
void forgetDragTarget(const EventTarget* target) {
    DragState& drag = dragState();
    if (drag.currentTarget == target) {
        drag.currentTarget = nullptr;
        drag.currentEffect = 0;
    }
    if (drag.sourceTarget == target) {
        drag.sourceTarget = nullptr;
    }
    std::erase(drag.candidates, target);
    if (drag.dropTarget == target) {
        drag.dropTarget = nullptr;
    }
    // The const_cast merely gives std::replace two values of one type; the target itself is not
    // modified.
    std::replace(drag.dropCandidates.begin(), drag.dropCandidates.end(), const_cast<EventTarget*>(target),
                 static_cast<EventTarget*>(nullptr));
}

EventTarget* currentDropTarget() {
    return dragState().currentTarget;
}

uint32_t currentDropEffect() {
    return dragState().currentEffect;
}

// --- delegates -------------------------------------------------------------------------------------------------

void setDragDropDelegate(std::unique_ptr<IDragDropDelegate> delegate) {
    dragState().delegate = delegate ? std::move(delegate) : std::make_unique<NOPDragDropDelegate>();
}

// The reference is good until the next setDragDropDelegate call, which destroys the delegate
// behind it.
IDragDropDelegate& dragDropDelegate() {
    return *dragState().delegate;
}

// The pointer is borrowed: the payload copy made here is gone on return, so callers must not keep
// it past the drag. Null when the data is not in-process data or carries another format id.
DragDropData* WindowingDragDropDelegate::internalDataOf(const DragDropRequestEventData& event, int32_t formatId) {
    const auto payload = internalPayloadOf(event.data);
    return payload && payload->data && payload->data->formatId == formatId ? payload->data.get() : nullptr;
}

bool WindowingDragDropDelegate::readFormat(const DataObjectHolder* data, ClipBoardFormat& format) {
    return readDataObjectFormat(data, format);
}

bool WindowingDragDropDelegate::hasInternalData(const DragDropRequestEventData& event, int32_t formatId) {
    return internalDataOf(event, formatId) != nullptr;
}

bool WindowingDragDropDelegate::hasFormat(const DataObjectHolder* data, const ClipBoardFormatHandle& handle) {
    return dataObjectHasFormat(data, handle);
}

// The flag tells a list that could not be read from one that was read and is empty.
std::pair<std::vector<std::string>, bool> WindowingDragDropDelegate::fileListOf(const DataObjectHolder* data) {
    FileListClipBoardFormat files;
    if (!readDataObjectFormat(data, files)) {
        return {{}, false};
    }
    std::vector<std::string> paths;
    for (const auto& path : files.paths) {
        paths.push_back(GP::wideToUtf8(path));
    }
    return {std::move(paths), true};
}

// Reads through the installed delegate, so a replacement's readFormat decides what counts as text;
// fileListOf reads the data object directly.
std::pair<std::string, bool> WindowingDragDropDelegate::textOf(const DataObjectHolder* data) {
    TextClipBoardFormat text;
    if (!dragDropDelegate().readFormat(data, text)) {
        return {{}, false};
    }
    return {text.text(), true};
}

// Unlike internalDataOf this does not compare the format id, so a caller has to check it before
// treating the data as one particular kind. The pointer is borrowed here too.
DragDropData* WindowingDragDropDelegate::internalData(const DataObjectHolder* data) {
    InternalClipBoardFormat internal;
    if (!dragDropDelegate().readFormat(data, internal)) {
        return nullptr;
    }
    const auto payload = internalDragPayload(internal.token);
    return payload ? payload->data.get() : nullptr;
}

bool WindowingDragDropDelegate::hasText(const DataObjectHolder* data) {
    return dragDropDelegate().hasFormat(data, textFormatHandle());
}

bool WindowingDragDropDelegate::hasFileList(const DataObjectHolder* data) {
    return dragDropDelegate().hasFormat(data, fileListFormatHandle());
}

int32_t WindowingDragDropDelegate::formatIdOf(const std::string& name) {
    // Qualified because the bare name would find this member again and recurse.
    return UIA::formatIdOf(name);
}

// Returns only after the drag has ended. There is no source target, so the starter learns of the
// end through the completion.
void WindowingDragDropDelegate::startTextDrag(const std::string& text, uint32_t allowedEffects,
                                              std::shared_ptr<DragImage> image, std::function<void()> completion) {
    TextClipBoardFormat format;
    format.setText(text);
    beginDrag(nullptr, format, allowedEffects, image, std::move(completion));
}

void WindowingDragDropDelegate::startDataDrag(std::shared_ptr<DragDropData> data, uint32_t allowedEffects,
                                              WindowBase* sourceWindow, std::shared_ptr<DragImage> image,
                                              std::function<void()> completion) {
    beginDataDrag(nullptr, std::move(data), allowedEffects, sourceWindow, image, std::move(completion));
}

// Differs from startDataDrag in the source target, which gets the drag end event before the
// completion runs.
void WindowingDragDropDelegate::startSourceDrag(EventTarget* sourceTarget, std::shared_ptr<DragDropData> data,
                                                uint32_t allowedEffects, WindowBase* sourceWindow,
                                                std::shared_ptr<DragImage> image, std::function<void()> completion) {
    beginDataDrag(sourceTarget, std::move(data), allowedEffects, sourceWindow, image, std::move(completion));
}

const DataObject* WindowingDragDropDelegate::sourceOf(const DataObjectHolder* data) {
    return data != nullptr ? data->get() : nullptr;
}

// This and the free functions up to dragDropFormatIdOf forward to the installed delegate, so
// callers follow a replacement without change.
DragDropData* dragDropInternalData(const DataObjectHolder* data) {
    return dragDropDelegate().internalData(data);
}

void startTextDrag(const std::string& text, uint32_t allowedEffects, std::shared_ptr<DragImage> image,
                   std::function<void()> completion) {
    dragDropDelegate().startTextDrag(text, allowedEffects, std::move(image), std::move(completion));
}

void startDataDrag(std::shared_ptr<DragDropData> data, uint32_t allowedEffects, WindowBase* sourceWindow,
                   std::shared_ptr<DragImage> image, std::function<void()> completion) {
    dragDropDelegate().startDataDrag(std::move(data), allowedEffects, sourceWindow, std::move(image),
                                     std::move(completion));
}

bool dragDropReadFormat(const DataObjectHolder* data, ClipBoardFormat& format) {
    return dragDropDelegate().readFormat(data, format);
}

bool dragDropHasFormat(const DataObjectHolder* data, const ClipBoardFormatHandle& handle) {
    return dragDropDelegate().hasFormat(data, handle);
}

std::pair<std::vector<std::string>, bool> dragDropFileListOf(const DataObjectHolder* data) {
    return dragDropDelegate().fileListOf(data);
}

std::pair<std::string, bool> dragDropTextOf(const DataObjectHolder* data) {
    return dragDropDelegate().textOf(data);
}

bool dragDropHasText(const DataObjectHolder* data) {
    return dragDropDelegate().hasText(data);
}

bool dragDropHasFileList(const DataObjectHolder* data) {
    return dragDropDelegate().hasFileList(data);
}

int32_t dragDropFormatIdOf(const std::string& name) {
    return dragDropDelegate().formatIdOf(name);
}

// --- the drag gesture ------------------------------------------------------------------------------------------

uint32_t DropSource::now() const {
    // Milliseconds cut to 32 bits, which wrap after about 49.7 days. A value of 0 becomes 1,
    // because a pressTime of 0 means that no press is being tracked.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    const auto value = uint32_t(ms.count());
    return value == 0 ? 1 : value;
}

// Starts tracking a press without testing enabled or the button; the moves are then judged by
// handleDragGesture.
bool DropSource::armDragGesture(const MouseEventData& event) {
    if (!canStartDrag(event, nullptr)) {
        return false;
    }
    pressTime = now();
    pressX = event.x;
    pressY = event.y;
    return true;
}

// Answers 0 when no press is tracked, 1 while a press may still become a drag, and 2 on the move
// where the drag should start.
int DropSource::handleDragGesture(uint32_t code, const MouseEventData& event, void* pane) {
    switch (code) {
    case kPointerButtonEventCode:
        if (enabled != 0 && event.button == kMouseButtonLeft && event.kind != kMouseRelease &&
            event.kind != kMouseDoubleClick && canStartDrag(event, pane)) {
            pressTime = now();
            pressX = event.x;
            pressY = event.y;
            return 1;
        }
        // Any other button event, such as a release or a press of another button, ends the
        // tracking.
        pressTime = 0;
        return 0;
    case kPointerCapturedMoveEventCode:
    case kPointerMoveEventCode: {
        if (pressTime == 0) {
            return 0;
        }
        const int64_t dx = int64_t(event.x) - pressX;
        const int64_t dy = int64_t(event.y) - pressY;
        // Compares the squared distance: a move by (2, 1) gives 5 and waits, (2, 2) gives 8 and
        // goes on. The 64-bit differences leave room for the squares of large coordinates.
        if (dx * dx + dy * dy < 8) {
            return 1;
        }
        // Far enough but too early: the press stays tracked and the next move tests again. No
        // timer takes part, so a pointer at rest starts nothing even after the delay.
        if (now() - pressTime < dragDelay) {
            return 1;
        }
        // Reset so that 2 is answered once per press; further moves give 0 until a new press.
        pressTime = 0;
        return 2;
    }
    case kPointerLeaveEventCode:
        pressTime = 0;
        return 0;
    default:
        return 0;
    }
}

// --- drop targets of windows -----------------------------------------------------------------------------------

namespace DETAIL {

// Recorded only when the window system agrees, so revokeDropTarget undoes only registrations that
// took effect.
void registerDropTarget(uint64_t native) {
    if (native != 0 && Platform::windowSystem().setDropTarget(native, true)) {
        dragState().dropTargets.insert(native);
    }
}

// Does nothing for a handle that is not registered, so a second call is harmless. The data kept
// for a drag over the window goes with the registration.
void revokeDropTarget(uint64_t native) {
    DragState& drag = dragState();
    if (drag.dropTargets.erase(native) != 0) {
        drag.keptDrags.erase(native);
        Platform::windowSystem().setDropTarget(native, false);
    }
}

bool isDropTarget(uint64_t native) {
    return dragState().dropTargets.count(native) != 0;
}

// Scales to units of 96 dpi, rounded to the nearest: at 144 dpi, 300 becomes 200 and 100 becomes
// 67. A dpi of 0 is taken as unscaled, which also avoids dividing by it.
Platform::ScreenPoint physicalToLogicalPoint(const WindowImplBase& impl, Platform::ScreenPoint point) {
    const uint32_t dpi = impl.getDpi();
    if (dpi == 0 || dpi == 96) {
        return point;
    }
    return {int32_t(std::lround(double(point.x) * 96.0 / dpi)), int32_t(std::lround(double(point.y) * 96.0 / dpi))};
}

namespace {

// Enter and every move: the receivers decide again. Answers the effect the window takes.
uint32_t requestDispatch(WindowImplBase& impl, const Platform::WindowInput& input, DataObjectHolder holder) {
    // The holder is taken by value, so the data stays alive while handlers run even if the kept
    // entry is erased meanwhile. The record points at this parameter and must not be kept after
    // the call.
    WindowBase* window = impl.owner();
    if (window == nullptr) {
        return 0;
    }
    const Platform::ScreenPoint point = physicalToLogicalPoint(impl, input.position);
    DragDropRequestEventData record;
    record.x = point.x;
    record.y = point.y;
    record.modifiers = dragModifierBits(input.modifiers);
    record.data = &holder;
    record.allowedEffects = input.effects;
    return dispatchDragOver(record, *window) ? record.chosenEffect : 0;
}

} // namespace

// Each enter, move and drop is answered on all paths, with 0 when it is refused; a leave gets no
// answer. Input for a window that is no longer registered is turned down before any event is sent.
void handleDropTargetInput(WindowImplBase& impl, const Platform::WindowInput& input) {
    using Kind = Platform::WindowInputKind;
    DragState& drag = dragState();
    const uint64_t native = impl.nativeHandle();
    Platform::WindowSystem& system = Platform::windowSystem();
    if (!isDropTarget(native)) {
        if (input.kind != Kind::DragLeave) {
            system.answerDrag(native, 0);
        }
        return;
    }
    switch (input.kind) {
    case Kind::DragEnter: {
        if (!input.drag) {
            system.answerDrag(native, 0);
            return;
        }
        DataObjectHolder holder(std::make_shared<OfferDataObject>(input.drag));
        // Kept for the moves that follow, which take their data from this entry and not from their
        // own input.
        drag.keptDrags[native] = holder;
        system.answerDrag(native, requestDispatch(impl, input, holder));
        return;
    }
    case Kind::DragOver: {
        const auto kept = drag.keptDrags.find(native);
        if (kept == drag.keptDrags.end()) {
            // A move without an enter: nothing to decide on.
            system.answerDrag(native, 0);
            return;
        }
        // A copy, because a handler may turn the loop and a leave or a revocation would erase the
        // entry.
        const DataObjectHolder holder = kept->second;
        system.answerDrag(native, requestDispatch(impl, input, holder));
        return;
    }
    case Kind::DragLeave:
        // Passed on only while a drag is kept: a drop has already removed the entry, so a late
        // leave does nothing.
        if (drag.keptDrags.erase(native) != 0) {
            dispatchDragLeave();
        }
        return;
    case Kind::Drop: {
        drag.keptDrags.erase(native);
        if (!input.drag) {
            dispatchDragLeave();
            system.answerDrag(native, 0);
            return;
        }
        DataObjectHolder holder(std::make_shared<OfferDataObject>(input.drag));
        const Platform::ScreenPoint point = physicalToLogicalPoint(impl, input.position);
        DragDropReceiveEventData record;
        record.x = point.x;
        record.y = point.y;
        record.modifiers = dragModifierBits(input.modifiers);
        record.data = &holder;
        dispatchDrop(record);
        // dispatchDrop has already cleared its target and candidates, so this reaches only what
        // was set again while its handlers ran.
        dispatchDragLeave();
        // Read after delivery, so an effect that a handler wrote into the record is the one
        // reported.
        system.answerDrag(native, record.effect);
        return;
    }
    default:
        return;
    }
}

// Only stores the result; the modal loop in runDragDrop ends when its condition next finds it. A
// result that comes with no drag running is discarded by the reset at the next start.
void dragFinished(uint32_t effect) {
    dragState().finishedEffect = effect;
}

} // namespace DETAIL
} // namespace OV::UIA
