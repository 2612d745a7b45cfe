#pragma once

// A DAW host of the remote-device kit, driven by a script: it loads a module, lists its factory's classes, keeps a
// MIDI port list and device registry for the module's detector, creates and builds the surface of the device the
// detector bound, and forwards value, text, layer, input and idle calls to it. What the surface writes leaves
// through the bound output port, offered on a MIDI bus. Every call is recorded in the transcript: calls of the host
// into the plug-in start with "call ".
//
// Script lines (words split at spaces; "quoted texts" may hold spaces and \", \\, \xNN; a comment starts with "# "
// or fills a line that starts with #):
//   classes                              the factory's classes
//   port NAME in|out [type T] [class C]  a MIDI port in the host's list (type "midi", class "system" unless given)
//   unplug NAME [in|out]                 the ports of that name leave the list
//   names none|8|16                      the string-width query: not offered, 8-bit or 16-bit port names
//   missing context|portlist|registry|deviceports   a host interface the detector will not get
//   detector                             creates the detector and initialises it with the host's context
//   category | detect | terminate        the detector's calls
//   hostile                              the next surface's host answers every query with a failure
//   unterminated                         the next surface's host fills text buffers without a zero byte
//   surface                              creates and builds the surface of the bound device, offers its output
//   activate | deactivate | idle [N]     the surface's calls (idle N times)
//   value ELEMENT V                      the element's value changes (ELEMENT a name or #handle)
//   binding STATUS CHANNEL NUMBER #H V   a value change with a binding of the host's choosing (hex status)
//   input ELEMENT V                      input from the element
//   text focus|mixer|BANK NUMBER TEXT    a bank text changes
//   banktext focus|mixer|BANK INDEX TEXT the host's bank text
//   display ELEMENT TEXT | nodisplay ELEMENT   the element's display text
//   layer NAME                           the layer changes
//   release                              the surface is released
//   pause [MESSAGE]                      waits for the pause handler (the program: a line on standard input)

#include "remotehost/DetectionHost.h"
#include "remotehost/LoadedModule.h"
#include "remotehost/RecordingHost.h"
#include "remotehost/Transcript.h"

#include "cubasekit/IHWRemote.h"
#include "cubasekit/IPluginBase.h"

#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OV::Platform {
class MidiBus;
}

namespace OV::RemoteHost {

class MidiOutputPort;

// The words of a script line; false with error set for an unterminated quote or a bad escape.
bool splitScriptLine(const std::string& line, std::vector<std::string>& words, std::string& error);

class RemoteSession {
public:
    // bus: where bound output ports are offered; null for none (the transcript still records every message).
    RemoteSession(Transcript& transcript, Platform::MidiBus* bus);
    ~RemoteSession();
    RemoteSession(const RemoteSession&) = delete;
    RemoteSession& operator=(const RemoteSession&) = delete;

    bool loadModule(const std::string& path);
    // Runs one line; false with error() set for a line that cannot run.
    bool runLine(const std::string& line);
    // Runs every line; stops at the first that cannot run, with its line number in error().
    bool runScript(std::istream& script);
    bool runScript(const std::string& script);
    const std::string& error() const { return m_error; }

    void setPauseHandler(std::function<void(const std::string& message)> handler) { m_pause = std::move(handler); }

    LoadedModule& module() { return m_module; }
    DetectionHost& detectionHost() { return m_detection; }
    // The host of the latest surface, null before the first.
    RecordingHost* surfaceHost();
    // The output port of the latest surface, null without one.
    MidiOutputPort* outputPort();
    Steinberg::IHWRemote* surface();
    // Ends every surface, the detector and the module (also done by the destructor).
    void shutDown();

private:
    struct SurfaceSlot;

    bool fail(const std::string& message);
    bool run(const std::vector<std::string>& words);
    bool needSurface();
    bool createDetector();
    bool createSurface();
    void endSurface(SurfaceSlot& slot);
    void onDevice(const DetectionHost::Device& device, bool created);
    bool element(const std::string& word, Steinberg::int32& handle);
    bool bank(const std::string& word, Steinberg::int32& handle);
    static bool number(const std::string& word, long long& value);

    Transcript& m_transcript;
    Platform::MidiBus* m_bus;
    LoadedModule m_module;
    DetectionHost m_detection;
    Steinberg::KitPtr<Steinberg::IPluginBase> m_detectorBase;
    Steinberg::KitPtr<Steinberg::IDetector> m_detector;
    std::vector<std::unique_ptr<SurfaceSlot>> m_surfaces;
    bool m_nextHostile = false;
    bool m_nextUnterminated = false;
    std::function<void(const std::string&)> m_pause;
    std::string m_error;
};

} // namespace OV::RemoteHost
