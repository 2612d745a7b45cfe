#pragma once

// One surface on a recording host, driven the way the host drives it: built once, then given value changes by
// element name, with the messages it sent taken out in order. Used by the tests of both series.

#include "remotehost/RecordingHost.h"
#include "remotehost/Transcript.h"

#include "cubasekit/IHWRemote.h"

#include <string>
#include <vector>

namespace OV::RemoteHost {

class SurfaceHarness {
public:
    explicit SurfaceHarness(Steinberg::KitPtr<Steinberg::IHWRemote> surface);
    ~SurfaceHarness();
    SurfaceHarness(const SurfaceHarness&) = delete;
    SurfaceHarness& operator=(const SurfaceHarness&) = delete;

    // createSurface on the host; the build's transcript moves to built().
    bool build();
    const std::vector<std::string>& built() const { return m_built; }
    // The build's transcript as text, a line feed after each line.
    std::string builtText() const;
    // The handle of the declared element, -1 when there is none.
    Steinberg::int32 handle(const std::string& name) const { return m_host.elementHandle(name); }
    bool value(const std::string& name, Steinberg::int32 value);
    // The messages sent since the last call.
    std::vector<std::vector<uint8_t>> takeMessages();
    // Releases the surface.
    void release() { m_surface.reset(); }

    Steinberg::IHWRemote& surface() { return *m_surface.get(); }
    RecordingHost& host() { return m_host; }
    Transcript& transcript() { return m_transcript; }

private:
    Transcript m_transcript;
    RecordingHost m_host{m_transcript};
    Steinberg::KitPtr<Steinberg::IHWRemote> m_surface;
    std::vector<std::string> m_built;
};

} // namespace OV::RemoteHost
