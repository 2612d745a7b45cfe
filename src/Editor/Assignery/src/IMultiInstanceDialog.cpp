// The multi-unit dialog: its page, its window by kind and the closing callback it lends the family's master.

#include "OV/Assignery/IMultiInstanceDialog.h"

#include "OV/Editor/Model.h"
#include "OV/QWL/Bar.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/MultilineText.h"

#include <mutex>

namespace OV {

namespace {

constexpr std::int32_t kClientWidth = 380;
constexpr std::int32_t kNameChangedHeight = 130;
// Also the height for a kind outside the known ones, since run() tests for kNameChanged alone.
constexpr std::int32_t kConflictHeight = 180;

} // namespace

// What the master's callback reaches: the dialog while run runs, then nothing.
struct IMultiInstanceDialog::Link {
    // Guards the pointer and stays locked for the whole call, so run() cannot return while a
    // callback is still using the dialog.
    std::mutex mutex;
    // Not owned; run() sets it before registering the callback and clears it before returning.
    IMultiInstanceDialog* dialog = nullptr;

    // The call runs under a non-recursive mutex, so it must not enter withDialog() on the same
    // link again.
    template <class Call> void withDialog(Call&& call) {
        std::lock_guard lock(mutex);
        if (dialog != nullptr)
            call(*dialog);
    }
};

IMultiInstanceDialog::IMultiInstanceDialog(std::uint8_t kind, Model* model, std::int32_t unitIndex)
    : m_kind(kind), m_model(model), m_unitIndex(unitIndex) {}

// Drops the references to the inner widgets before those to the bars that contain them.
IMultiInstanceDialog::~IMultiInstanceDialog() {
    m_message.reset();
    m_title.reset();
    m_body.reset();
    m_root.reset();
}

// Both conflict kinds share a title; an unknown kind gives an empty one.
std::string IMultiInstanceDialog::titleOf(std::uint8_t kind) {
    switch (kind) {
    case kNameChanged:
        return "Device Name Changed";
    case kNameConflict:
    case kTypeConflict:
        return "Device Conflict";
    default:
        return {};
    }
}

// The two conflict texts differ in their remedy: equal names can be resolved by renaming a device,
// equal types by leaving one connected.
std::string IMultiInstanceDialog::messageOf(std::uint8_t kind) {
    switch (kind) {
    case kNameChanged:
        return "The device name has been changed. Please unplug and reconnect the device.";
    case kNameConflict:
        return "Warning: Two or more devices with the same name are currently connected.\n\nTo proceed, please "
               "disconnect the additional device(s) and open the preferences from the file menu and assign a unique "
               "device name to the conflicting device(s).";
    case kTypeConflict:
        return "Warning: Two or more devices of the same type\nare currently connected.\n\nTo proceed, please "
               "disconnect all the devices you do not want to use and reconnect the one to be used.";
    default:
        return {};
    }
}

// Any change in the set of instances dismisses a name conflict, without checking whether the names
// still clash. A type conflict is closed by neither of the two handlers.
void IMultiInstanceDialog::onInstancesChanged() {
    if (m_kind == kNameConflict)
        close();
}

// Both sides are widened to 64 bits because one is unsigned. A stored index of -1 stays -1 and
// matches no unit, whereas a 32-bit comparison would turn it into 4294967295.
void IMultiInstanceDialog::onInstanceAttached(std::uint32_t unitIndex) {
    if (m_kind == kNameChanged && std::int64_t(unitIndex) == std::int64_t(m_unitIndex))
        close();
}

bool IMultiInstanceDialog::isOpen() const {
    return nativeHandle() != 0;
}

// When a model callback leads here, the link's mutex is held by the calling thread.
void IMultiInstanceDialog::close() {
    UIA::Dialog::close();
}

void IMultiInstanceDialog::buildPage() {
    m_root = std::make_shared<QWL::Bar>();
    m_root->initBar(QWL::kDirectionTopToBottom, "Root");
    auto header = std::make_shared<QWL::Bar>();
    m_root->addChild(header, "Header");
    header->initBar(QWL::kDirectionLeftToRight, "Header");
    header->setBreadthFromChildren();
    m_title = std::make_shared<QWL::Label>();
    header->addChild(m_title, "Title");
    m_title->initLabel("MultiInstanceTitle", nullptr);
    header->setFlexChild(m_title.get());
    m_body = std::make_shared<QWL::Bar>();
    m_root->addChild(m_body, "Body");
    m_body->initBar(QWL::kDirectionTopToBottom, "Body");
    m_message = std::make_shared<QWL::MultilineLabel>();
    m_body->addChild(m_message, "Message2");
    m_message->init(nullptr);
    m_body->setFlexChild(m_message.get());
    // Replaces the placeholder that initLabel() was given above.
    m_title->setText(titleOf(m_kind));
    m_message->setText(messageOf(m_kind));
    m_root->setFlexChild(m_body.get());
    setContent(m_root, "MultiInstanceRoot");
}

// Installs the callback for a valid link and removes it for a null one, by passing an empty
// function. The kind picks the same slot both times, so it must not change in between. A type
// conflict registers nothing.
void IMultiInstanceDialog::registerCallback(const std::shared_ptr<Link>& link) {
    if (m_model == nullptr)
        return;
    // The model keeps a weak reference, so a leftover copy of the callback does not keep the Link
    // alive; once run() has released it, lock() yields null and the call does nothing.
    const std::weak_ptr<Link> weak = link;
    if (m_kind == kNameConflict) {
        IMultiControllerSupport::InstancesChangedCallback callback;
        if (link)
            callback = [weak] {
                if (const std::shared_ptr<Link> alive = weak.lock())
                    alive->withDialog([](IMultiInstanceDialog& dialog) { dialog.onInstancesChanged(); });
            };
        m_model->setInstancesChangedCallback(std::move(callback));
    } else if (m_kind == kNameChanged) {
        IMultiControllerSupport::InstanceCallback callback;
        if (link)
            callback = [weak](std::uint32_t unit) {
                if (const std::shared_ptr<Link> alive = weak.lock())
                    alive->withDialog([unit](IMultiInstanceDialog& dialog) { dialog.onInstanceAttached(unit); });
            };
        m_model->setInstanceCallback(std::move(callback));
    }
}

// The link must point to the dialog before the callback is registered, or an early notification
// would be lost. Everything after show() is tear-down, so the callback serves the window for as
// long as show() runs.
void IMultiInstanceDialog::run() {
    buildPage();
    const auto link = std::make_shared<Link>();
    link->dialog = this;
    registerCallback(link);

    UIA::WindowDescription description;
    description.flags = UIA::kDescSizeGiven | UIA::kDescClientSize;
    if (m_kind != kNameConflict && m_kind != kTypeConflict)
        // Window flag 0x20: the dialog's background is painted in the system window colour.
        description.flags |= UIA::kDescBackgroundGiven;
    description.right = kClientWidth;
    description.bottom = m_kind == kNameChanged ? kNameChangedHeight : kConflictHeight;
    if (m_model != nullptr)
        description.setTitle(m_model->getDisplayName().c_str());
    // Clears a result that an earlier run may have left.
    result = 0;
    prepareContent();
    show(description);

    registerCallback(nullptr);
    // A call that copied the callback before its removal finishes first; later ones find no dialog.
    std::lock_guard lock(link->mutex);
    // The lock is declared after the link, so it is released before the mutex can be destroyed
    // along with the Link.
    link->dialog = nullptr;
}

} // namespace OV
