// The configuration file: every editor controller's templates in one XML document.

#include "OV/Editor/ControllerManager.h"

#include "OV/Editor/Model.h"
#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/TemplateXml.h"
#include "platform/process/ReplacementFile.h"

#include <pugixml.hpp>

#include <system_error>

namespace OV {

namespace {

// Hands pugixml's output to the file beside the target, counted; past the limits of a configuration file nothing more
// is written (the file will not be committed).
class ReplacementFileWriter final : public pugi::xml_writer {
public:
    explicit ReplacementFileWriter(Platform::ReplacementFile& file) : m_file(file) {}
    void write(const void* data, size_t size) override {
        m_count.add(std::string_view(static_cast<const char*>(data), size));
        if (m_count.fits(ControllerManager::kConfigurationLimits))
            m_file.write(data, size);
    }
    const QHL2::XmlSizeCount& count() const { return m_count; }

private:
    Platform::ReplacementFile& m_file;
    QHL2::XmlSizeCount m_count;
};

// Whether any "controller" element that a controller will read holds more templates than a controller holds.
bool holdsTooManyTemplates(pugi::xml_node root) {
    for (const pugi::xml_node element : root.children("controller")) {
        size_t templates = 0;
        for (pugi::xml_node child = element.child(QHL2::kTemplateElement); child;
             child = child.next_sibling(QHL2::kTemplateElement))
            if (++templates > QHL2::kMaxTemplatesPerController)
                return true;
    }
    return false;
}

} // namespace

bool ControllerManager::saveConfiguration(const std::filesystem::path& path) {
    return writeConfiguration(path) == ConfigurationWriteResult::Written;
}

ConfigurationWriteResult ControllerManager::writeConfiguration(const std::filesystem::path& path,
                                                               std::string* refusal) {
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
        GP::Expected<Platform::ReplacementFile> file = Platform::ReplacementFile::create(path);
        if (!file)
            return ConfigurationWriteResult::NotWritten;
        ReplacementFileWriter writer(*file);
        document.save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
        // What the reader would refuse is not written: the old file stays.
        std::string reason = QHL2::fileSizeRefusal(writer.count(), kConfigurationLimits);
        QHL2::TemplateReadBudget budget(writer.count().bytes());
        for (size_t i = 0; i < m_controllers.size() && reason.empty(); ++i)
            if (Model* model = m_controllers[i]->getModel())
                if (std::string listRefusal = QHL2::templateListRefusal(model->getMapHandler(), budget);
                    !listRefusal.empty())
                    reason = m_controllers[i]->getName() + ": " + listRefusal;
        if (!reason.empty()) {
            if (refusal != nullptr)
                *refusal = std::move(reason);
            return ConfigurationWriteResult::TooLarge;
        }
        return file->commit() ? ConfigurationWriteResult::Written : ConfigurationWriteResult::NotWritten;
    } catch (const std::exception&) {
        return ConfigurationWriteResult::NotWritten;
    }
}

ConfigurationReadResult ControllerManager::loadConfiguration(const std::filesystem::path& path) {
    GP::Expected<Platform::RegularFileContent> read = Platform::readRegularFile(path, kMaxConfigurationBytes);
    if (!read) {
        if (read.error() == std::errc::file_too_large)
            return ConfigurationReadResult::TooLarge;
        return read.error() == std::errc::invalid_argument ? ConfigurationReadResult::NotAConfiguration
                                                           : ConfigurationReadResult::Missing;
    }
    std::string& content = read->bytes;
    // Refused before it is parsed: a file of more elements than a configuration holds would cost its tree.
    const QHL2::XmlSizeCount count = QHL2::XmlSizeCount::of(content);
    if (!count.fits(kConfigurationLimits))
        return ConfigurationReadResult::TooLarge;
    bool refusedByBudget = false;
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
        if (holdsTooManyTemplates(root))
            return ConfigurationReadResult::TooLarge;
        QHL2::TemplateReadBudget budget(content.size());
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
            Model* model = target != nullptr ? target->getModel() : nullptr;
            if (model == nullptr)
                continue;
            model->readTemplatesXml(element, budget);
            // A list that cost the rest of the budget was refused; the controllers after it are not read.
            if (budget.exhausted()) {
                refusedByBudget = true;
                break;
            }
        }
    } catch (const std::exception&) {
        return ConfigurationReadResult::NotAConfiguration;
    }
    if (const int selected = indexOfController(m_selected); selected >= 0)
        notifySelectionChanged(selected);
    return refusedByBudget ? ConfigurationReadResult::TooLarge : ConfigurationReadResult::Read;
}

} // namespace OV
