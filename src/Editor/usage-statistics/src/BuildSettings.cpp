#include "ProductSettings.h"

// OV_URET_* come from the build's cache variables, set for this source only.

namespace ov::uret {

std::string configurationLocation() {
    return readTextSetting("uret-configuration-location", OV_URET_CONFIGURATION_LOCATION);
}

std::string defaultProjectToken() {
    return readTextSetting("uret-project-token", OV_URET_PROJECT_TOKEN);
}

std::string secondProjectToken() {
    return readTextSetting("uret-second-project-token", OV_URET_SECOND_PROJECT_TOKEN);
}

std::string distinctIdSalt() {
    return readTextSetting("uret-distinct-id-salt", OV_URET_DISTINCT_ID_SALT);
}

} // namespace ov::uret
