#include "OV/HOSTING/VST2/VST2Editor.h"

#include "OV/HOSTING/PluginWindow.h"
#include "OV/HOSTING/VST2/VST2Plugin.h"
#include "OV/UIA/EventTimerManager.h"

#include <memory>

namespace OV::HOSTING {

using namespace VST2;

namespace {

constexpr std::int32_t kIdleIntervalMs = 40;
constexpr std::intptr_t kVersionWithoutEffIdle = 2400;

} // namespace

VST2Editor::~VST2Editor() {
    close();
}

bool VST2Editor::hasEditor() {
    const AEffect* effect = m_plugin != nullptr ? m_plugin->effect() : nullptr;
    return effect != nullptr && (effect->flags & effFlagsHasEditor) != 0;
}

UIA::WindowRect VST2Editor::rect() {
    ERect* answer = nullptr;
    m_plugin->dispatch(effEditGetRect, 0, 0, &answer);
    if (answer == nullptr) {
        return {};
    }
    return {answer->left, answer->top, answer->right, answer->bottom};
}

void VST2Editor::open(NativeWindowHandle parent, const UIA::WindowPlacementInfo& placement) {
    if (!hasEditor()) {
        return;
    }
    if (window() != nullptr) {
        close();
    }
    const bool topLevel = isTopLevelPlacement(placement);
    if (topLevel) {
        setWindow(std::make_unique<PluginWindowWin32>(this));
    } else {
        setWindow(std::make_unique<ChildWindowWin32>(this));
    }
    EditorBaseUIA::open(parent, placement);
    if (!isOpen()) {
        // The parent named no window: the editor ends closed, without a window object.
        close();
        return;
    }
    if (auto* pluginWindow = dynamic_cast<IPluginWindowBase*>(window())) {
        m_plugin->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(pluginWindow->nativeHandle()));
        m_editorOpen = true;
    }
    setSize(editorRectSize(rect()), UIA::kRectClient);
    setPosition({}, true);
    if (UIA::EventTimerManager* timers = UIA::EventTimerManager::instance()) {
        m_idleTimer = timers->addTarget(this, kIdleIntervalMs, 0);
    }
    if (topLevel) {
        setPlacement(placement);
    }
}

void VST2Editor::sendEditClose() {
    if (m_editorOpen) {
        m_plugin->dispatch(effEditClose);
        m_editorOpen = false;
    }
}

void VST2Editor::closeOnce() {
    notifyClosed();
    if (window() == nullptr) {
        return;
    }
    sendEditClose();
    EditorBaseUIA::close();
    if (m_idleTimer != nullptr) {
        if (UIA::EventTimerManager* timers = UIA::EventTimerManager::instance()) {
            timers->removeTarget(this, m_idleTimer);
        }
        m_idleTimer = nullptr;
    }
}

void VST2Editor::close() {
    closeOnce();
    if (window() == nullptr) {
        return;
    }
    if (window()->nativeHandle() != 0) {
        closeOnce(); // a callback opened the native window again
    }
    sendEditClose();
    setWindow(nullptr);
}

bool VST2Editor::onEvent(std::uint32_t code, void*) {
    if (code != UIA::kTickEventCode) {
        return false;
    }
    if (m_plugin != nullptr && m_plugin->effect() != nullptr && m_plugin->vstVersion() < kVersionWithoutEffIdle) {
        m_plugin->dispatch(effIdle);
    }
    if (isVisible()) {
        m_plugin->dispatch(effEditIdle);
    }
    return true;
}

} // namespace OV::HOSTING
