/*
 * Shows a VST3 plug-in's own view inside a host window on Windows. The view is created on the
 * first question about an editor and kept until the editor closes or is destroyed. Opening gives
 * the view its frame, creates the window, and attaches the view to the window's handle. Sizes then
 * travel both ways: the view asks through the frame, and the window reports back through
 * onResized. Closing undoes this in reverse, with the view detached before its window goes.
 */
#include "OV/HOSTING/VST3/VST3Editor.h"

#include "OV/HOSTING/PluginWindow.h"
#include "OV/HOSTING/VST3/VST3Plugin.h"
#include "kit/FObject.h"

namespace OV::HOSTING {

using namespace Steinberg;

// The plug frame of an editor's view: a view's size request becomes the window's new client size; the view hears
// its new size when the window reports the resize.
class VST3EditorPlugFrame final : public FObject, public IPlugFrame {
public:
    // The editor is a plain back pointer that the frame doesn't own; the editor has to outlive any
    // use of the frame.
    explicit VST3EditorPlugFrame(VST3Editor* editor) : m_editor(editor) {}

    OV_FOBJECT_REFCOUNT
    tresult PLUGIN_API queryInterface(const TUID queried, void** object) override {
        if (FUnknownPrivate::iidEqual(queried, IPlugFrame::iid)) {
            addRef();
            *object = static_cast<IPlugFrame*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(queried, object);
    }
    FClassID isA() const override { return "VST3EditorPlugFrame"; }
    bool isTypeOf(FClassID name, bool includeBases = true) const override {
        return classIdsEqual(name, "VST3EditorPlugFrame") || (includeBases && FObject::isTypeOf(name, true));
    }

    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) override {
        if (newSize == nullptr || view == nullptr || m_editor == nullptr)
            return kResultFalse;
        // Just the extent counts, not the position: left 100, top 50, right 500, bottom 350 asks
        // for 400 by 300.
        m_editor->resizeRequested({newSize->right - newSize->left, newSize->bottom - newSize->top});
        return kResultOk;
    }

private:
    VST3Editor* m_editor;
};

// take() leaves the frame's first reference with m_frame, a raw pointer, and the destructor gives
// it back.
VST3Editor::VST3Editor(VST3Plugin* plugin) : m_plugin(plugin), m_frame(owned(new VST3EditorPlugFrame(this)).take()) {}

VST3Editor::~VST3Editor() {
    close();
    m_frame->release();
    // close() returns early when there is no window, so a view that hasEditor() created but open()
    // never showed is released here.
    releaseView();
}

void VST3Editor::releaseView() {
    if (m_view == nullptr)
        return;
    // The frame is withdrawn first, so the view has no frame to send size requests to while it is
    // being removed.
    m_view->setFrame(nullptr);
    // removed() is owed just for a successful attached() call.
    if (m_attached) {
        m_view->removed();
        m_attached = false;
    }
    m_view->release();
    m_view = nullptr;
}

// Not a pure query: it may create the view, which open() then uses. A view without HWND support is
// kept, but the answer is false.
bool VST3Editor::hasEditor() {
    if (m_view == nullptr) {
        Vst::IEditController* controller = m_plugin != nullptr ? m_plugin->controller() : nullptr;
        if (controller == nullptr)
            return false;
        m_view = controller->createView(Vst::ViewType::kEditor);
    }
    return m_view != nullptr && m_view->isPlatformTypeSupported(kPlatformTypeHWND) == kResultTrue;
}

void VST3Editor::resizeRequested(UIA::WindowSize size) {
    setSize(size, UIA::kRectClient);
    if (m_opening && m_view != nullptr) {
        // While the view is being attached the window's placement is still to come, and it takes the view's size:
        // the view learns its new size now, or the placement would undo the request.
        ViewRect rect(0, 0, size.width, size.height);
        m_view->onSize(&rect);
    }
}

void VST3Editor::onResized() {
    if (m_view != nullptr) {
        const UIA::WindowSize client = size(UIA::kRectClient);
        ViewRect rect(0, 0, client.width, client.height);
        m_view->onSize(&rect);
    }
    EditorBaseUIA::onResized();
}

UIA::WindowRect VST3Editor::rect() {
    ViewRect size;
    if (m_view == nullptr || m_view->getSize(&size) != kResultOk)
        return {};
    return {size.left, size.top, size.right, size.bottom};
}

bool VST3Editor::canResize() {
    return m_view != nullptr && m_view->canResize() == kResultTrue;
}

// Finds the limits by offering the view extreme sizes and reading what it corrects them to. Old
// limits are cleared first, so a view of fixed size ends with none.
void VST3Editor::readSizeLimits() {
    setMinimumSize(std::nullopt);
    setMaximumSize(std::nullopt);
    if (!canResize())
        return;
    ViewRect smallest(0, 0, 0, 0);
    if (m_view->checkSizeConstraint(&smallest) == kResultTrue && smallest.getWidth() > 0 && smallest.getHeight() > 0)
        setMinimumSize(UIA::WindowSize{smallest.getWidth(), smallest.getHeight()});
    // A view that corrects this to 1600 by 1200 gets that as its maximum; one that leaves 10000 by
    // 10000 untouched has no maximum.
    ViewRect largest(0, 0, 10000, 10000);
    if (m_view->checkSizeConstraint(&largest) == kResultTrue &&
        (largest.getWidth() != 10000 || largest.getHeight() != 10000))
        setMaximumSize(UIA::WindowSize{largest.getWidth(), largest.getHeight()});
}

void VST3Editor::open(NativeWindowHandle parent, const UIA::WindowPlacementInfo& placement) {
    if (window() != nullptr)
        close();
    if (!hasEditor())
        return;
    // Set before attached(), because a view may ask for a new size while it is being attached.
    m_view->setFrame(m_frame);
    const bool topLevel = isTopLevelPlacement(placement);
    if (topLevel)
        setWindow(std::make_unique<PluginWindowWin32>(this));
    else
        setWindow(std::make_unique<ChildWindowWin32>(this));
    EditorBaseUIA::open(parent, placement);
    if (!isOpen()) {
        // The parent named no window: the editor ends closed, without a window object or view.
        close();
        return;
    }
    readSizeLimits();
    const auto* pluginWindow = dynamic_cast<IPluginWindowBase*>(window());
    const NativeWindowHandle handle = pluginWindow != nullptr ? pluginWindow->nativeHandle() : nativeHandle();
    // True just around attached(), so resizeRequested() can tell a request made during the call
    // from a later one.
    m_opening = true;
    m_attached =
        m_view->attached(reinterpret_cast<void*>(static_cast<std::uintptr_t>(handle)), kPlatformTypeHWND) == kResultOk;
    m_opening = false;
    // The base class already received this placement, but the view may have changed its size while
    // attaching.
    if (topLevel)
        setPlacement(placement);
}

void VST3Editor::close() {
    if (window() == nullptr)
        return;
    // Listeners hear of the closing while view and window still exist; the view goes next, as it
    // is attached to the window's handle.
    notifyClosed();
    releaseView();
    EditorBaseUIA::close();
    setWindow(nullptr);
}

} // namespace OV::HOSTING
