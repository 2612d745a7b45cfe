// Rove host feedback fuzz target: any bytes as a system-exclusive message for the Rove template (the first three
// bytes are the manufacturer id, the rest the data). Nothing crashes, and a message the template refuses changes
// nothing in it.

#include "OV/DeviceIds.h"
#include "OV/QHL2/BrakkaMaps.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace OV::QHL2;

// Every value and display setting of the template's own controls and current pages.
std::string snapshot(const ControllerMap& map) {
    std::string text;
    auto add = [&](const AssignmentMap& store) {
        for (const Assignment* a : store.assignments()) {
            text += std::to_string(a->lastValue) + "," + std::to_string(a->lastExtValue) + "," +
                    std::to_string(a->touchstrip.display) + "," + std::to_string(a->touchstrip.relative) + ",";
            for (const Assignment* child : a->ledChildren)
                text += std::to_string(child->led.colorOnIndex) + ",";
        }
    };
    add(map);
    for (uint32_t c = 0; c < map.getPageCollectionCount(); ++c)
        if (const AssignmentMap* page = map.getCurrentPage(c, 0))
            add(*page);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static BrakkaRove::Map map(0);
    SysExRecord record;
    if (size >= 3) {
        record.manufacturerId = uint32_t(data[0]) << 16 | uint32_t(data[1]) << 8 | data[2];
        record.data.assign(data + 3, data + size);
    }
    const std::string before = snapshot(map);
    if (!map.handleSysex(record) && snapshot(map) != before)
        std::abort(); // a refused message changed the template
    return 0;
}
