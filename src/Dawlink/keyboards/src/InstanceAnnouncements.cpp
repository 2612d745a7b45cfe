/*
 * Builds the spoken text for the instance page as deferred futures: the list is looked at only
 * when a caller waits for the result, on that caller's thread.
 */
#include "OV/dawcontrol/hw/plenara_dirix/mk1_AM/InstanceAnnouncements.h"

#include "OV/dawcontrol/hw/plenara_dirix/mk1_AM/AMModeClients.h"

#include <utility>

namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM {

// The client is captured by reference, so it must outlive the future that is returned.
std::future<std::string> instanceSelectionAnnouncementA(const InstanceModeClientAM& client) {
    return std::async(std::launch::deferred, [&client] {
        std::string text = "Instance Selection. ";
        text += client.instanceList.empty() ? std::string("No instance available") : client.currentInstanceSpeech();
        return text;
    });
}

std::future<std::string> instanceSelectionAnnouncementB(std::function<std::size_t()> instanceCount) {
    return std::async(std::launch::deferred, [count = std::move(instanceCount)] {
        std::string text = "Instance Selection";
        if (count() == 0)
            text += ". No instance available";
        return text;
    });
}

} // namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM
