/*
 * Drives one surface against the harness's own host: a build comes first, then value changes,
 * after which the messages that the host gathered are taken.
 */
#include "remotehost/SurfaceHarness.h"

namespace OV::RemoteHost {

SurfaceHarness::SurfaceHarness(Steinberg::KitPtr<Steinberg::IHWRemote> surface) : m_surface(std::move(surface)) {}

SurfaceHarness::~SurfaceHarness() {
    m_surface.reset(); // before the host it was built on
}

bool SurfaceHarness::build() {
    const bool built = m_surface && m_surface->createSurface(&m_host, 0, 0);
    // Set the build's lines apart, after a failed build too, so that m_transcript starts empty for
    // what follows.
    m_built = m_transcript.lines();
    m_transcript.clear();
    return built;
}

std::string SurfaceHarness::builtText() const {
    std::string text;
    for (const std::string& line : m_built) {
        text += line + "\n";
    }
    return text;
}

bool SurfaceHarness::value(const std::string& name, Steinberg::int32 value) {
    return m_surface && m_host.changeValue(*m_surface.get(), name, value);
}

std::vector<std::vector<uint8_t>> SurfaceHarness::takeMessages() {
    std::vector<std::vector<uint8_t>> messages = m_host.messages();
    // Clearing after the copy makes each call return just the messages since the last one.
    m_host.clearMessages();
    return messages;
}

} // namespace OV::RemoteHost
