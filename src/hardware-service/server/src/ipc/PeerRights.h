#pragma once

// Who may do what through the service's pipes. The transport already admits only the service's own user, the
// super-user and members of the group "orvanta"; these rules decide, per request, whether the peer whose message
// the current thread handles may act on a client or change the service's own settings. A message that did not come
// through a pipe (the service's own in-process clients) is always allowed.

#include "OV/QHL2/IPCPort.h"

#include <optional>

namespace OV::QHL2::SERVER {

// The current peer may act for a client attached by `owner`: it is the same user, the super-user, or a member of
// the group "orvanta". A client without a recorded owner belongs to the service itself.
bool currentPeerMayActFor(const std::optional<PeerIdentity>& owner);

// The current peer may change the service's settings and files: the rule above for the service's own user.
bool currentPeerMayChangeService();

// The peer that created a client's notification pipe is the one that attached the client: the same user. A client
// without a recorded owner accepts only the service's own user.
bool isSameUser(const std::optional<PeerIdentity>& listener, const std::optional<PeerIdentity>& owner);

} // namespace OV::QHL2::SERVER
