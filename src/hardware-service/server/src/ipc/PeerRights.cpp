#include "ipc/PeerRights.h"

#include "platform/pipes/PipeSocket.h"
#include "platform/process/ProcessIds.h"

namespace OV::QHL2::SERVER {

namespace {

Platform::PeerCredentials credentialsOf(const PeerIdentity& peer) {
    return {peer.pid, peer.uid, peer.gid};
}

} // namespace

bool currentPeerMayActFor(const std::optional<PeerIdentity>& owner) {
    const std::optional<PeerIdentity> peer = currentPeer();
    if (!peer) {
        return true;
    }
    return owner ? Platform::mayPeerActFor(credentialsOf(*peer), owner->uid)
                 : Platform::isPeerAllowed(credentialsOf(*peer));
}

bool currentPeerMayChangeService() {
    const std::optional<PeerIdentity> peer = currentPeer();
    return !peer || Platform::isPeerAllowed(credentialsOf(*peer));
}

bool isSameUser(const std::optional<PeerIdentity>& listener, const std::optional<PeerIdentity>& owner) {
    if (!listener) {
        return false;
    }
    return listener->uid == (owner ? owner->uid : Platform::effectiveUserId());
}

} // namespace OV::QHL2::SERVER
