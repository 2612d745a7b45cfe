// What the start-up jobs ask of the editor, answered by its controller manager and its application.

#include "OV/Assignery/AssigneryApp.h"
#include "OV/Assignery/AssigneryStartupJob.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/Model.h"
#include "OV/GP/Init.h"
#include "OV/QHL2/TemplateCollectionFile.h"

#include <filesystem>
#include <system_error>

namespace OV {

namespace {

// The template property of the lists' wrap mode.
constexpr uint32_t kListWrapMode = GP::fourCC('M', 'p', 'W', 'm');

class ManagerStartupControllers : public StartupControllers {
public:
    ManagerStartupControllers(ControllerManager& manager, AssigneryApp& application)
        : m_manager(manager), m_application(application) {}

    uint64_t controllerCount() const override { return m_manager.getControllerCount(); }
    // Every controller of the list is attached, built or not: one not built yet attaches when it is built.
    bool hasModel(uint64_t index) const override { return controller(index) != nullptr; }
    std::string displayName(uint64_t index) const override {
        IController* found = controller(index);
        return found != nullptr ? found->getDisplayName() : std::string();
    }
    uint64_t templateFileSize(uint64_t index) const override {
        Model* found = model(index);
        if (found == nullptr)
            return 0;
        const QHL2::TemplateCollectionFile file(found->getMapHandler());
        if (!file.hasTemplateFile())
            return 0;
        std::error_code error;
        const auto size = std::filesystem::file_size(file.templateFilePath(), error);
        return error ? 0 : uint64_t(size);
    }
    void attach(uint64_t index, uint32_t wrapValue) override {
        m_manager.attachModel(size_t(index), &m_application);
        if (Model* found = model(index))
            found->setIntProperty(kListWrapMode, wrapValue, 0);
    }
    void sortControllers() override { m_manager.sortControllers(); }
    void start() override { m_manager.start(); }
    bool isAnyDeviceConnected() const override { return m_manager.isAnyDeviceConnected(); }
    void finishStartup() override {
        m_application.restoreSelectedController();
        m_application.showMainWindow();
    }

private:
    IController* controller(uint64_t index) const {
        return index < m_manager.getControllerCount() ? m_manager.getController(size_t(index)) : nullptr;
    }
    // The model when it is built; none is built for the asking.
    Model* model(uint64_t index) const {
        IController* found = controller(index);
        return found != nullptr ? found->builtModel() : nullptr;
    }

    ControllerManager& m_manager;
    AssigneryApp& m_application;
};

} // namespace

std::unique_ptr<StartupControllers> makeStartupControllers(ControllerManager& manager, AssigneryApp& application) {
    return std::make_unique<ManagerStartupControllers>(manager, application);
}

} // namespace OV
