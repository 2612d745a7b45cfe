#pragma once

// OV::Model: the editor's document model of one attached controller family, or of one unit of a family. The family
// template (IModelWithControllerAndMap) adds the map handler and the device proxy; this class holds what every
// family shares: events and signals, the editing notification, the device flags and the detach of the device proxy,
// the factory template files, the family's control sets and the forwarding of template properties.

#include "OV/Editor/ModelInterfaces.h"
#include "platform/threads/OwnedThread.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace OV {

// The counts of new and removed factory templates, cached per model.
struct FactoryContentCounts {
    uint32_t added = 0;
    uint32_t removed = 0;
};

class Model;

// The template properties of the current template as the editor edits them: every access goes through the map
// handler's own interface under its template lock (flags | 2), and a change counts as an edit of the templates.
class ModelTemplateProperties : public QHL2::IMapTemplatePropertiesSupport {
public:
    explicit ModelTemplateProperties(Model& model) : m_model(model) {}

    void setIntProperty(uint32_t key, uint32_t value, uint32_t flags) override;
    void setFloatProperty(uint32_t key, float value, uint32_t flags) override;
    uint32_t getIntProperty(uint32_t key, uint32_t flags) const override;
    float getFloatProperty(uint32_t key, uint32_t flags) const override;
    // Records are not set or read one by one here.
    void setProperty(const PropertyRecord&) override {}
    bool getProperty(PropertyRecord&) const override { return false; }
    // The caller's flags are not passed on: the handler is always asked under its lock.
    bool hasProperty(uint32_t key, uint32_t flags) const override;

private:
    Model& m_model;
};

class Model : public IModel {
public:
    // The longest a synchronous detach waits for one that runs on its own thread: 100 times 10 ms.
    static constexpr int kDetachWaitSteps = 100;
    static constexpr std::chrono::milliseconds kDetachWaitStep{10};
    // The pause of the caller after it started an asynchronous detach.
    static constexpr std::chrono::milliseconds kAsynchronousDetachPause{200};

    ~Model() override;

    // Fills the family's linked controls, control groups and excluded control names; false when that failed.
    virtual bool initLinkedControls() { return false; }
    // Binds the map handler's notifications and a device proxy; masters and instances.
    virtual void attachMapHandler() {}
    // Saves the templates, detaches the device proxy (waiting for a detach that runs) and clears the links.
    virtual void shutdown();
    // Writes the property into every template of the map handler, under its template lock; an edit of the templates.
    virtual void setFloatProperty(uint32_t key, float value, uint32_t flags);
    virtual void setIntProperty(uint32_t key, uint32_t value, uint32_t flags);
    virtual void setCurrentGroupColor(uint32_t) { notifyAssignmentChange(); }
    virtual uint32_t getCurrentGroupColor() const { return 0; }
    // Collects the factory template files of this model from the installed templates folder.
    virtual void loadTemplates();

    uint32_t getSectionCount() const override;
    bool getMapUpdateMode() const override;

    // The template-properties side of the model (see ModelTemplateProperties).
    QHL2::IMapTemplatePropertiesSupport& templateProperties() { return m_templateProperties; }

    // Detaches the device proxy when it is connected and no detach runs: synchronously on the calling thread, or
    // on a thread of its own ("OvModelDetach") after which the caller pauses 200 ms. A synchronous call that finds a
    // detach running waits for it at most about one second; an asynchronous one returns at once.
    void detachController(bool synchronous);

    // One factory template file found by the folder scan. For a family of several units, a name ending in "Unit "
    // and one digit belongs to that unit alone.
    void collectTemplateFile(const std::filesystem::path& path);
    // Appends a group of controls (the argument is left empty).
    void addControlGroup(std::vector<std::string>&& group);
    // The number of device sections whose selections the model keeps.
    void setSectionCount(uint32_t count) { sectionCount = count; }

    std::vector<std::vector<std::string>> controlGroups;
    uint32_t sectionCount = 0;
    std::set<std::string> excludedKnobNames;
    std::set<std::string> excludedControlNames;
    // Template name -> file.
    std::map<std::string, std::filesystem::path> templateFiles;
    FactoryContentCounts factoryContentCounts;
    bool unitTemplatesFound = false;
    bool factoryContentCountsValid = false;

protected:
    explicit Model(uint32_t familyIndex);

    bool isDetaching() const override { return m_detaching.load(); }
    // Waits (bounded) for a running detach and joins its thread; the family template calls it before the proxy and
    // the map handler go.
    void finishDetach();

private:
    // Detaches the proxy and then ends the detach begun by the caller.
    static void detachControllerBody(const std::shared_ptr<QHL2::Controller>& proxy, QHL2::MapHandler& handler,
                                     std::atomic<bool>& detaching);
    void waitForDetach() const;

    ModelTemplateProperties m_templateProperties{*this};
    // Claimed by the detach that runs; mirrored into the map handler's detaching flag.
    std::atomic<bool> m_detaching{false};
    std::mutex m_detachThreadMutex;
    Platform::OwnedThread m_detachThread;
};

} // namespace OV
