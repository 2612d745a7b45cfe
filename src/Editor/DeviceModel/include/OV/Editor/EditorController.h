#pragma once

// The editor controllers: the editor's handle of one device family and one unit of it. A controller names its
// family, hands out its unit's instance model, and moves a connected device to another unit number. All editor
// controllers of a family share the family's master, which the first one to build its model creates and the last one
// deletes.
//
// A controller is light until its model is asked for: its name, family, unit and products are its own facts, and the
// master and instance models (map handlers, templates, device proxies) are built on the first getModel(). Given a
// model builder (the controller manager's), the controller leaves the build to it, so that a family's controllers are
// built and attached together; the builder may run on another thread than the UI thread and serialises the builds.
// Controllers are made and destroyed on the UI thread. The operations' bodies are in MultiControllerModelsImpl.h.

#include "OV/Editor/CalibrationSteps.h"
#include "OV/Editor/DevicePictureMakers.h"
#include "OV/Editor/Model.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace OV {

class ControllerWidget;
class PreferencePanel;

// What a unit change and a calibration ask of the editor's main window; the application installs it on every editor
// controller.
class IMainWindowServices {
public:
    virtual ~IMainWindowServices() = default;
    // Shows the model's name (with its unit number when the family has several units).
    virtual void showModelName(Model& model) = 0;
    // Keeps the selected list item, or rebuilds the views when nothing is selected.
    virtual void refreshListSelection() = 0;
    // Builds the multi-instance dialog of that kind for the master's unit and runs it modally.
    virtual void runMultiInstanceDialog(uint32_t kind, Model& master, uint32_t unit) = 0;
    // Runs the knob and fader wizard, or the jog-wheel wizard, over the steps modally; returns when it has closed.
    virtual void runPotiCalibrationDialog(const CalibrationSteps& steps) = 0;
    virtual void runJogwheelCalibrationDialog(const CalibrationSteps& steps) = 0;
};

class IController {
public:
    virtual ~IController() = default;

    // The unit's instance model, built on first use (by the model builder when one is set). Never null.
    virtual Model* getModel() = 0;
    // The model once it is built and ready, else null: builds nothing. A controller that builds its model as it is
    // made answers its model.
    virtual Model* builtModel() { return getModel(); }
    // What the controller tells without building its model: the family index (its model's kind), the unit it edits,
    // and whether a device of the product belongs to its family. By default the model answers.
    virtual uint32_t familyIndex() {
        const Model* model = getModel();
        return model != nullptr ? model->kind : 0;
    }
    virtual uint32_t unitIndex() {
        const Model* model = getModel();
        return model != nullptr ? model->getUnitIndex() : 0;
    }
    virtual bool handlesProduct(uint32_t productId) {
        const Model* model = getModel();
        return model != nullptr && model->handlesProduct(productId);
    }

    // The two steps of a model builder: createModel builds the master (if the family has none yet) and the unit's
    // instance and answers it, not yet handed out by getModel; markModelReady hands it out from then on. Both are
    // idempotent. The builder calls them with its own lock held.
    virtual Model* createModel() { return getModel(); }
    virtual void markModelReady() {}
    // Called by getModel while the model is not ready; it must leave it ready. None: getModel builds it itself.
    using ModelBuilder = std::function<void(IController&)>;
    virtual void setModelBuilder(ModelBuilder) {}
    virtual std::string getDisplayName() const = 0;
    // The display name, with " - " and the 1-based unit number for a family of several units.
    virtual std::string getName() const = 0;
    // Creates the family's device picture, which the caller (the main window) owns; none for a family without one.
    virtual std::shared_ptr<ControllerWidget> createWidget() = 0;
    // The device picture, not kept alive; empty before createWidget.
    virtual std::weak_ptr<ControllerWidget> getWidget() const = 0;
    // The display name without spaces, then "Panel": the style name of the device panel.
    virtual std::string getPanelName() const = 0;
    // The unit's preference panel; none for a family without one.
    virtual std::shared_ptr<PreferencePanel> createPreferencePanel() = 0;
    virtual void showCalibrationDialog(uint32_t section) = 0;
    // Moves the connected device to another unit number.
    virtual void changeUnit(uint32_t unit) = 0;
    virtual void getCalibrationText(uint8_t step, int32_t section, std::string& text) = 0;
    virtual void getJogCalibrationText(uint8_t flag, bool rightSide, std::string& text) = 0;
    // The extra button of the main window's device header.
    virtual bool hasHeaderAction() const = 0;
    virtual bool isHeaderActionEnabled() const = 0;
    virtual void runHeaderAction() = 0;
    // The main window that a unit change talks to; none: the change runs without showing anything.
    virtual void setMainWindow(IMainWindowServices* window) = 0;
    // The makers of the families' pictures and panels, which outlive the controller; none: no picture, no panel.
    virtual void setPictureMakers(const DevicePictureMakers* makers) = 0;
};

// When an editor controller builds its model: as it is made, or on the first getModel.
enum class ModelBuild { WithController, OnFirstUse };

// The device property through which a unit change gives the device its new unit number.
inline constexpr uint32_t kUnitNumberPropertyKey = 0x496E4944; // 'InID'

// The editor controller of a family (master class, instance class, device-picture class).
template <class Master, class Instance, class Widget> class IControllerWithMCSModelsAndWidget : public IController {
public:
    using MasterType = Master;
    using InstanceType = Instance;
    // The class of the family's device picture.
    using WidgetType = Widget;

    // Takes the family's master (created by the first controller of the family) and the unit's instance model.
    // Builds the model now, or leaves it to the first getModel (the controller manager's list).
    explicit IControllerWithMCSModelsAndWidget(uint32_t unit = 0, ModelBuild build = ModelBuild::WithController);
    // As the unit's last controller with a model, drops the unit's instance from the master (which destroys it); as
    // the family's last one, the master, after it left the manager's list. Two controllers of one unit share its
    // instance, which lives as long as either.
    ~IControllerWithMCSModelsAndWidget() override;

    IControllerWithMCSModelsAndWidget(const IControllerWithMCSModelsAndWidget&) = delete;
    IControllerWithMCSModelsAndWidget& operator=(const IControllerWithMCSModelsAndWidget&) = delete;

    Model* getModel() override;
    Model* builtModel() override { return readyModel(); }
    uint32_t familyIndex() override {
        if constexpr (requires { Instance::kFamilyIndex; })
            return Instance::kFamilyIndex;
        // A family without its index stated is known by its model's kind once built.
        const Model* built = readyModel();
        return built != nullptr ? built->kind : 0;
    }
    uint32_t unitIndex() override { return m_unit; }
    bool handlesProduct(uint32_t productId) override;
    Model* createModel() override;
    void markModelReady() override { m_ready.store(instance, std::memory_order_release); }
    void setModelBuilder(ModelBuilder builder) override { m_builder = std::move(builder); }

    std::string getName() const override;

    // The family's picture and panel from its maker (see DevicePictureMakers.h); the controller keeps the picture
    // only weakly.
    std::shared_ptr<ControllerWidget> createWidget() override {
        const FamilyPictureMaker* maker = findPictureMaker();
        std::shared_ptr<ControllerWidget> made = maker != nullptr && maker->picture ? maker->picture(*this) : nullptr;
        widget = made;
        return made;
    }
    std::weak_ptr<ControllerWidget> getWidget() const override { return widget; }
    std::shared_ptr<PreferencePanel> createPreferencePanel() override {
        const FamilyPictureMaker* maker = findPictureMaker();
        return maker != nullptr && maker->preferencePanel ? maker->preferencePanel(*this) : nullptr;
    }

    std::string getPanelName() const override;

    void showCalibrationDialog(uint32_t) override {}
    void getCalibrationText(uint8_t, int32_t, std::string&) override {}
    void getJogCalibrationText(uint8_t, bool, std::string&) override {}
    bool hasHeaderAction() const override { return false; }
    bool isHeaderActionEnabled() const override { return false; }
    void runHeaderAction() override {}
    void setMainWindow(IMainWindowServices* window) override { m_mainWindow = window; }
    void setPictureMakers(const DevicePictureMakers* makers) override { m_pictureMakers = makers; }

    // Nothing for the current unit or while the unit's device is not connected. Otherwise the window shows the new
    // unit's model, the device is given the new number, the multi-instance dialog runs until the device came back
    // under it, and the current unit's model lets go of the device for a fresh unattached proxy.
    void changeUnit(uint32_t newUnit) override;

    // The family's master while one of its controllers lives, and how many live. UI thread only.
    inline static std::unique_ptr<Master> sharedMaster;
    inline static int masterRefCount = 0;

protected:
    // The main window installed on the controller, or null.
    IMainWindowServices* mainWindow() const { return m_mainWindow; }
    // The unit's instance model, built when it was not: what the family's own operations work on.
    Instance* familyInstance() {
        getModel();
        return instance;
    }

    std::weak_ptr<ControllerWidget> widget;
    // Null until createModel.
    Master* master = nullptr;
    Instance* instance = nullptr;

private:
    // The unit whose instance this controller shows, as constructed: read without the instance, which another
    // controller may have let go.
    uint32_t m_unit = 0;
    // How many units of the family can be attached at once, as its models answer getMaxUnitCount.
    static constexpr uint32_t familyUnitCount() {
        if constexpr (requires { Instance::kMaxUnitCount; })
            return Instance::kMaxUnitCount;
        else
            return 1;
    }
    Instance* readyModel() const { return m_ready.load(std::memory_order_acquire); }
    // The instance once it is handed out; set after instance by markModelReady.
    std::atomic<Instance*> m_ready{nullptr};
    ModelBuilder m_builder;
    const FamilyPictureMaker* findPictureMaker() const {
        return m_pictureMakers != nullptr ? m_pictureMakers->find(getDisplayName()) : nullptr;
    }

    IMainWindowServices* m_mainWindow = nullptr;
    const DevicePictureMakers* m_pictureMakers = nullptr;
};

} // namespace OV
