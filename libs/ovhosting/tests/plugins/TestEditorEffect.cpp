// A VST2 test effect with an editor of its own on X11, as Linux VST2 effects have: effEditOpen gets the host's
// window id, and the effect opens its own display connection and makes a child window there, 320 x 240, a blue
// field with an orange square. It serves its window's events on effEditIdle; a click makes the editor 480 x 360 and
// asks the host for that size (audioMasterSizeWindow).

#include "OV/HOSTING/VST2/VST2Interface.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <cstring>

using namespace OV::HOSTING::VST2;

namespace {

constexpr unsigned long kField = 0x3080C0;
constexpr unsigned long kSquare = 0xF08020;

struct Editor {
    AudioMasterCallback host = nullptr;
    ERect rect{0, 0, 240, 320};
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
};

Editor g_editor;

void draw() {
    XSetForeground(g_editor.display, g_editor.gc, kSquare);
    XFillRectangle(g_editor.display, g_editor.window, g_editor.gc, 40, 40, 80, 80);
    XFlush(g_editor.display);
}

void openEditor(AEffect* effect, void* parent) {
    g_editor.display = XOpenDisplay(nullptr);
    if (g_editor.display == nullptr)
        return;
    const auto parentWindow = static_cast<Window>(reinterpret_cast<std::uintptr_t>(parent));
    g_editor.window = XCreateSimpleWindow(g_editor.display, parentWindow, 0, 0, unsigned(g_editor.rect.right),
                                          unsigned(g_editor.rect.bottom), 0, 0, kField);
    XSelectInput(g_editor.display, g_editor.window, ExposureMask | ButtonPressMask);
    g_editor.gc = XCreateGC(g_editor.display, g_editor.window, 0, nullptr);
    XMapWindow(g_editor.display, g_editor.window);
    XFlush(g_editor.display);
    (void)effect;
}

void closeEditor() {
    if (g_editor.display == nullptr)
        return;
    XFreeGC(g_editor.display, g_editor.gc);
    XDestroyWindow(g_editor.display, g_editor.window);
    XCloseDisplay(g_editor.display);
    g_editor.display = nullptr;
    g_editor.window = 0;
}

void idleEditor(AEffect* effect) {
    if (g_editor.display == nullptr)
        return;
    while (XPending(g_editor.display) > 0) {
        XEvent event;
        XNextEvent(g_editor.display, &event);
        if (event.type == Expose && event.xexpose.count == 0) {
            draw();
        } else if (event.type == ButtonPress && g_editor.rect.right != 480) {
            g_editor.rect = ERect{0, 0, 360, 480};
            XResizeWindow(g_editor.display, g_editor.window, 480, 360);
            XFlush(g_editor.display);
            g_editor.host(effect, audioMasterSizeWindow, 480, 360, nullptr, 0.0f);
        }
    }
}

std::intptr_t dispatcher(AEffect* effect, std::int32_t opcode, std::int32_t, std::intptr_t, void* pointer, float) {
    switch (opcode) {
    case effClose:
        closeEditor();
        delete effect;
        return 0;
    case effEditGetRect:
        if (pointer == nullptr)
            return 0;
        *static_cast<ERect**>(pointer) = &g_editor.rect;
        return 1;
    case effEditOpen:
        openEditor(effect, pointer);
        return 1;
    case effEditClose:
        closeEditor();
        return 0;
    case effEditIdle:
        idleEditor(effect);
        return 0;
    case effGetEffectName:
        std::strcpy(static_cast<char*>(pointer), "Test Editor Effect");
        return 1;
    case effGetVendorString:
        std::strcpy(static_cast<char*>(pointer), "Test Vendor");
        return 1;
    case effGetVstVersion:
        return 2400;
    default:
        return 0;
    }
}

float getParameter(AEffect*, std::int32_t) {
    return 0.0f;
}

void setParameter(AEffect*, std::int32_t, float) {}

void processReplacing(AEffect* effect, float** inputs, float** outputs, std::int32_t frames) {
    for (std::int32_t channel = 0; channel < effect->numOutputs; ++channel)
        std::memcpy(outputs[channel], inputs[channel], sizeof(float) * std::size_t(frames));
}

} // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(AudioMasterCallback host) {
    g_editor = Editor{};
    g_editor.host = host;
    auto* effect = new AEffect{};
    effect->magic = kEffectMagic;
    effect->dispatcher = dispatcher;
    effect->setParameter = setParameter;
    effect->getParameter = getParameter;
    effect->numPrograms = 1;
    effect->numInputs = 2;
    effect->numOutputs = 2;
    effect->flags = effFlagsCanReplacing | effFlagsHasEditor;
    effect->uniqueID = fourCharacters('O', 'v', 'T', 'd');
    effect->processReplacing = processReplacing;
    return effect;
}
