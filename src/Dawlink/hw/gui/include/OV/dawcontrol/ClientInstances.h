#pragma once

// The application instances that can take the keyboard, as the agent hands them to the instance-selection page
// (the page value "client-instances").

#include <cstdint>
#include <string>
#include <vector>

namespace OV::dawcontrol {

struct ClientInstance {
    std::int32_t clientId = 0;
    std::string name;
    std::string secondText;
    // 1 the groove-box application, 2 the keyboard application.
    std::int32_t kind = 0;
    std::int32_t state = 0;

    friend bool operator==(const ClientInstance&, const ClientInstance&) = default;
};

struct ClientInstances {
    std::vector<ClientInstance> entries;
    // The instance under the list's cursor and the one that has the keyboard; -1 for none.
    std::int32_t focusedId = -1;
    std::int32_t selectedId = -1;

    friend bool operator==(const ClientInstances&, const ClientInstances&) = default;
};

} // namespace OV::dawcontrol
