#include "devicemanager/DeviceDescription.h"

#include "OV/GP/KnownFolders.h"
#include "OV/QHL2/SERVER/ControllerBase.h"
#include "OV/QHL2/SERVER/USBDeviceManager.h"
#include "core/ServerTrace.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cstring>
#include <exception>
#include <system_error>

namespace OV::QHL2::SERVER {

namespace {

constexpr const char* kRootName = "ov-hardware-controller";
constexpr const char* kForwardPortElement = "forward-port-name";
constexpr int kMinimumVersion = 2;

// The errors that mean nothing stands at the path.
bool meansNotFound(const std::error_code& error) {
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory ||
           error == std::errc::filename_too_long || error == std::errc::invalid_argument;
}

} // namespace

std::filesystem::path deviceDescriptionPath(const std::string& className) {
    return GP::knownFolderCommonProgramFiles() / "Hardware" / "Devices" / (className + ".ndd");
}

bool isDeviceDescriptionPresent(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!error) {
        return std::filesystem::exists(status);
    }
    if (!meansNotFound(error)) {
        serverTrace(kTraceWarning, "Device", "%s: Cannot look at the device description %s: %s\n",
                    path.string().c_str(), error.message().c_str());
    }
    return false;
}

std::optional<std::string> readForwardPortName(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        return std::nullopt; // a folder or an unreadable file
    }
    if (size > kMaxDeviceDescriptionSize) {
        serverTrace(kTraceWarning, "Device", "%s: The device description %s is too large (%llu bytes), ignored\n",
                    path.string().c_str(), static_cast<unsigned long long>(size));
        return std::nullopt;
    }
    pugi::xml_document document;
    if (!document.load_file(path.c_str(), pugi::parse_full, pugi::encoding_auto)) {
        return std::nullopt;
    }
    const pugi::xml_node root = document.document_element();
    if (std::strcmp(root.name(), kRootName) != 0 || root.attribute("version").as_int(0) < kMinimumVersion) {
        return std::nullopt;
    }
    for (const pugi::xml_node child : root.children(kForwardPortElement)) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        const std::string text = child.child_value();
        if (!text.empty()) {
            return text;
        }
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------------------------
// SupportedDeviceClass

USBDeviceManager::SupportedDeviceClass::SupportedDeviceClass(std::string name, const USBDeviceFilter& filter,
                                                             bool owned, bool readsDescription, uint32_t instanceLimit)
    : USBDeviceClass(std::move(name), filter, instanceLimit), m_owned(owned), m_readsDescription(readsDescription),
      m_served(owned) {}

USBDeviceManager::SupportedDeviceClass::~SupportedDeviceClass() = default;

void USBDeviceManager::SupportedDeviceClass::loadDeviceDescription() {
    bool present = false;
    const bool look = !m_owned || m_readsDescription;
    std::filesystem::path path;
    if (look) {
        try {
            path = deviceDescriptionPath(name());
            present = isDeviceDescriptionPresent(path);
        } catch (const std::exception& error) {
            serverTrace(kTraceWarning, "Device", "%s: No folder for device descriptions: %s\n", error.what());
        }
    }
    if (!m_owned && !present) {
        m_served.store(false);
        return;
    }
    m_served.store(true);
    if (m_readsDescription && present) {
        if (std::optional<std::string> port = readForwardPortName(path)) {
            m_forwardPortName = std::move(*port);
            m_served.store(false);
        }
    }
}

} // namespace OV::QHL2::SERVER
