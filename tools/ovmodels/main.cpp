// ovmodels: runs the editor's controller manager as the editor does, without its windows. It creates the 38 editor
// controllers, attaches their models, subscribes at the hardware service (and the agent when it answers) and prints
// each binding, conflict and change of the service's state until SIGINT or SIGTERM. --load reads a configuration
// file into the models first, --save writes one, --once ends after that instead of watching.

#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/EditorFileTypes.h"
#include "OV/Editor/Model.h"
#include "OV/GP/Check.h"
#include "OV/GP/CommandLine.h"
#include "OV/GP/FileTypes.h"
#include "OV/GP/Init.h"
#include "OV/GP/Registry.h"
#include "OV/QHL2/Controller.h"
#include "platform/pipes/PipeSocket.h"
#include "platform/service/StopSignals.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

using namespace OV;

namespace {

std::mutex printMutex;

void print(const std::string& line) {
    std::lock_guard lock(printMutex);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string modelName(const Model& model) {
    std::string name = model.getDisplayName();
    if (model.getMaxUnitCount() > 1)
        name += " - " + std::to_string(model.getUnitIndex() + 1);
    return name;
}

// The application's part: a device change is applied to its model (here on the thread that posted it, which the
// editor does on its UI thread), and everything worth seeing is printed.
class PrintingListener final : public IAsynchronousEventListener {
public:
    void onAsynchronousEvent(std::shared_ptr<AsynchronousEvent> event) override {
        if (event == nullptr || event->source == nullptr)
            return;
        Model& model = *event->source;
        if (const auto* change = dynamic_cast<const DeviceChangeEvent*>(event.get())) {
            model.setConnected(change->connected);
            print((change->connected ? "bound   " : "unbound ") + modelName(model));
        } else if (dynamic_cast<const DeviceConflictEvent*>(event.get()) != nullptr) {
            print("conflict " + modelName(model) + ": another device waits for this unit");
        } else if (const auto* focus = dynamic_cast<const FocusChangeEvent*>(event.get())) {
            print(std::string(focus->focused ? "focus   " : "no focus ") + modelName(model));
        }
    }
};

const char* describe(ConfigurationReadResult result) {
    switch (result) {
    case ConfigurationReadResult::Read:
        return "read";
    case ConfigurationReadResult::Missing:
        return "missing or unreadable";
    case ConfigurationReadResult::NotAConfiguration:
        return "not a configuration file";
    case ConfigurationReadResult::Newer:
        return "written by a newer editor (version above 3): nothing read";
    case ConfigurationReadResult::TooLarge:
        return "holds more than a configuration holds (elements, or templates for a controller): refused";
    }
    return "?";
}

constexpr GP::ProgramUsage kUsage{"ovmodels", "usage: ovmodels [--load FILE] [--save FILE] [--once]\n"};

} // namespace

int main(int argc, char** argv) {
    std::optional<std::string> loadPath;
    std::optional<std::string> savePath;
    bool once = false;
    if (GP::asksForHelp(argc, argv))
        return kUsage.help();
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--load" || option == "--save") {
            const char* file = GP::optionValue(argc, argv, i);
            if (file == nullptr)
                return kUsage.refuseMissingValue(option);
            (option == "--load" ? loadPath : savePath) = file;
        } else if (option == "--once") {
            once = true;
        } else {
            return kUsage.refuseArgument(option);
        }
    }

    // Before any thread exists, so that every thread leaves the stop signals to this one.
    Platform::StopSignals stopSignals;
    GP::setUseDeviceNotifications(false);
    if (!GP::Init_GP(GP::fourCC('O', 'v', 'M', 'M'), nullptr)) {
        std::fprintf(stderr, "ovmodels: the base library did not start\n");
        return 1;
    }
    GP::setRegistryRoot("Assignery");
    GP::FileTypeRegistrationToken fileTypes = GP::beginFileTypeRegistration();
    registerEditorFileTypes();
    GP::commitFileTypeRegistration(fileTypes);

    int status = 0;
    {
        ControllerManager& manager = ControllerManager::getInstance();
        print("service version " + std::to_string((manager.serviceVersion >> 16) & 0xFF) + "." +
              std::to_string((manager.serviceVersion >> 8) & 0xFF) + "." +
              std::to_string(manager.serviceVersion & 0xFF));
        PrintingListener listener;
        manager.createFamilyControllers();
        manager.attachModels(&listener);
        print(std::to_string(manager.getControllerCount()) + " controllers");
        if (loadPath) {
            const ConfigurationReadResult result = manager.loadConfiguration(*loadPath);
            print("load " + *loadPath + ": " + describe(result));
            status = result == ConfigurationReadResult::Read ? 0 : 1;
        }
        if (savePath) {
            std::string refusal;
            const bool saved = manager.writeConfiguration(*savePath, &refusal) == ConfigurationWriteResult::Written;
            print("save " + *savePath +
                  (saved ? ": written"
                         : ": not written, the old file is kept" + (refusal.empty() ? "" : " (" + refusal + ")")));
            status = saved ? status : 1;
        }
        if (!once) {
            // As the editor's UI tick does: the watcher only tells, and this thread lets the models go when the
            // service stops and attaches them again when it is back.
            Platform::StopEvent serviceChanged;
            manager.statusCallback = [&serviceChanged](bool running) {
                print(running ? "service running" : "service stopped");
                serviceChanged.set();
            };
            manager.start();
            print(manager.lastServiceState() ? "service running" : "service stopped");
            print(std::string("watching") + (manager.hasAgentSubscription() ? " (with the agent)" : "") +
                  "; Ctrl+C ends");
            while (stopSignals.wait(serviceChanged) == 0) {
                serviceChanged.reset();
                if (manager.lastServiceState()) {
                    manager.attachModels(&listener);
                    manager.subscribe();
                } else {
                    manager.unsubscribe();
                    manager.shutdownModels();
                }
            }
            // Stopped from the main thread, never the watcher: the stop is not refused.
            const GP::Status stopped = manager.stop();
            OV_CHECK(stopped.has_value());
        }
        ControllerManager::releaseInstance();
    }
    unregisterEditorFileTypes();
    GP::rollbackFileTypeRegistration(fileTypes);
    GP::shutdownRegistry();
    GP::shutdownGP();
    return status;
}
