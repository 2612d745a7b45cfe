#include "Configuration.h"

#include "HttpRequests.h"
#include "ProductSettings.h"

#include <boost/program_options.hpp>

#include <atomic>
#include <sstream>

namespace ov::uret {

namespace po = boost::program_options;

namespace {

constexpr const char* kCacheValue = "uret-configuration";

std::atomic<bool> g_secondToken{false};

} // namespace

Configuration Configuration::defaults() {
    return {"nothing", defaultProjectToken(), 0};
}

Configuration Configuration::current() {
    Configuration config = defaults();
    loadCached(config);
    if (g_secondToken.load()) {
        config.token = secondProjectToken();
    }
    return config;
}

bool Configuration::loadCached(Configuration& config) {
    OV::GP::RegistryKey key;
    std::string text;
    if (!openProductRegistryKey(key, productKeyName(), kUserRead) || !key.getString(kCacheValue, text)) {
        return false;
    }
    std::istringstream stream(text);
    uint32_t version = 0;
    if (!(stream >> version)) {
        version = 0; // and the stream stays failed: no URL follows a version that is not a number
    }
    config.version = version;
    if (std::string url; stream >> url) {
        config.serviceUrl = url;
    }
    config.token = defaultProjectToken();
    return true;
}

void Configuration::parse(const std::string& text, Configuration& config) {
    try {
        po::options_description options("Allowed options");
        options.add_options()("TrackingServiceURL", po::value<std::string>(),
                              "service URL")("Version", po::value<uint32_t>(), "version of this configuration");
        std::istringstream stream(text);
        po::variables_map values;
        po::store(po::parse_config_file(stream, options, false), values);
        po::notify(values);
        Configuration parsed = config;
        if (values.count("TrackingServiceURL") != 0) {
            parsed.serviceUrl = values["TrackingServiceURL"].as<std::string>();
        }
        if (values.count("Version") != 0) {
            parsed.version = values["Version"].as<uint32_t>();
        }
        config = parsed;
    } catch (const std::exception&) {
        // A file that does not parse counts as empty.
    }
}

std::string Configuration::serialize(const Configuration& config) {
    return std::to_string(config.version) + " " + config.serviceUrl;
}

void Configuration::storeIfNewer(const Configuration& config) {
    // The cache keeps one blank-delimited URL; anything else would come back as a different address or as none.
    if (!isUsableUrl(config.serviceUrl)) {
        return;
    }
    Configuration cached{"", "", 0};
    if (loadCached(cached) && config.version < cached.version) {
        return;
    }
    OV::GP::RegistryKey key;
    if (openProductRegistryKey(key, productKeyName(), kUserReadWrite)) {
        key.setString(kCacheValue, serialize(config));
    }
}

void Configuration::selectSecondToken() {
    g_secondToken.store(true);
}

void onConfigurationDownloaded(bool success, const std::string& text, const std::function<void(bool)>& callback) {
    if (success) {
        Configuration config{"", "", 0};
        Configuration::parse(text, config);
        config.token = defaultProjectToken();
        Configuration::storeIfNewer(config);
    }
    if (callback) {
        callback(success);
    }
}

} // namespace ov::uret
