// The configuration file: every editor controller's templates in one XML document.

#include "OV/Editor/ControllerManager.h"

#include "OV/Editor/Model.h"
#include "platform/process/ReplacementFile.h"

#include <pugixml.hpp>

#include <system_error>

namespace OV {

namespace {

// Hands pugixml's output to the file beside the target.
class ReplacementFileWriter final : public pugi::xml_writer {
public:
    explicit ReplacementFileWriter(Platform::ReplacementFile& file) : m_file(file) {}
    void write(const void* data, size_t size) override { m_file.write(data, size); }

private:
    Platform::ReplacementFile& m_file;
};

} // namespace

bool ControllerManager::saveConfiguration(const std::filesystem::path& path) {
    try {
        pugi::xml_document document;
        pugi::xml_node root = document.append_child(kConfigurationRoot);
        root.append_attribute("version") = kConfigurationVersion;
        for (const auto& controller : m_controllers) {
            pugi::xml_node element = root.append_child("controller");
            element.append_attribute("type") = controller->getName().c_str();
            if (Model* model = controller->getModel())
                model->writeTemplatesXml(element);
        }
        std::error_code error;
        std::optional<Platform::ReplacementFile> file = Platform::ReplacementFile::create(path, error);
        if (!file)
            return false;
        ReplacementFileWriter writer(*file);
        document.save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
        return file->commit(error);
    } catch (const std::exception&) {
        return false;
    }
}

ConfigurationReadResult ControllerManager::loadConfiguration(const std::filesystem::path& path) {
    std::string content;
    uint64_t stamp = 0;
    std::error_code error;
    if (!Platform::readRegularFile(path, kMaxConfigurationBytes, content, stamp, error)) {
        return error == std::errc::file_too_large || error == std::errc::invalid_argument
                   ? ConfigurationReadResult::NotAConfiguration
                   : ConfigurationReadResult::Missing;
    }
    try {
        pugi::xml_document document;
        if (!document.load_buffer_inplace(content.data(), content.size(), pugi::parse_full, pugi::encoding_auto))
            return ConfigurationReadResult::NotAConfiguration;
        const pugi::xml_node root = document.document_element();
        if (!root || std::string_view(root.name()) != kConfigurationRoot)
            return ConfigurationReadResult::NotAConfiguration;
        const pugi::xml_attribute version = root.attribute("version");
        if (!version)
            return ConfigurationReadResult::NotAConfiguration;
        // A version that is not a number counts as 0.
        if (version.as_int() > kConfigurationVersion)
            return ConfigurationReadResult::Newer;
        for (const pugi::xml_node element : root.children("controller")) {
            const pugi::xml_attribute type = element.attribute("type");
            if (!type)
                continue;
            const std::string_view name = type.value();
            IController* target = nullptr;
            for (const auto& controller : m_controllers) {
                if (controller->getName() == name || controller->getDisplayName() == name) {
                    target = controller.get();
                    break;
                }
            }
            if (Model* model = target != nullptr ? target->getModel() : nullptr)
                model->readTemplatesXml(element);
        }
    } catch (const std::exception&) {
        return ConfigurationReadResult::NotAConfiguration;
    }
    if (const int selected = indexOfController(m_selected); selected >= 0)
        notifySelectionChanged(selected);
    return ConfigurationReadResult::Read;
}

} // namespace OV
