#pragma once

// The tracking configuration: where uploads go and with which project token. The service URL and a version come
// from tracking.cfg on the configuration server; the last accepted download is cached as "uret-configuration"
// ("<version> <url>") in the product key. The token is a setting, never part of the download.

#include <cstdint>
#include <functional>
#include <string>

namespace ov::uret {

struct Configuration {
    std::string serviceUrl;
    std::string token;
    uint32_t version = 0;

    // serviceUrl "nothing" (no usable URL: posts fail with "Timeout expired"), the default token, version 0.
    static Configuration defaults();
    // The defaults, then the cache, then the second token when a Beta or Test flavour was configured in this process.
    static Configuration current();
    // Reads the cache into config (version, then one blank-delimited URL; token := the default token); false and
    // config unchanged when nothing is cached.
    static bool loadCached(Configuration& config);
    // Reads tracking.cfg text ("TrackingServiceURL", "Version"); any other option, a section, a value that does not
    // convert or a syntax error leaves config unchanged.
    static void parse(const std::string& text, Configuration& config);
    static std::string serialize(const Configuration& config);
    // Stores config unless the cache holds a higher version; a config without a usable service URL is never stored.
    static void storeIfNewer(const Configuration& config);

    // From now on, for the life of the process, every configuration carries the second project token.
    static void selectSecondToken();
};

// Completion of a configuration download: on success the text is parsed and stored when newer; then
// callback(success).
void onConfigurationDownloaded(bool success, const std::string& text, const std::function<void(bool)>& callback);

} // namespace ov::uret
