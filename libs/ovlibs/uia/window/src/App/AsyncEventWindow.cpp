#include "OV/UIA/AsyncEventWindow.h"

#include "OV/UIA/EventTarget.h"

#include <map>
#include <memory>
#include <mutex>

namespace OV::UIA::AsyncEventWindow {

namespace {

struct Table {
    std::map<uint32_t, EventTarget*> targets;
    std::recursive_mutex lock;
    uint32_t nextId = 0;
};

std::unique_ptr<Table>& table() {
    static std::unique_ptr<Table> current;
    return current;
}

struct EmptyRecord {};

} // namespace

bool create(bool) {
    table() = std::make_unique<Table>();
    return true;
}

void destroy() {
    table().reset();
}

bool exists() {
    return table() != nullptr;
}

bool deliver(uint32_t code, uint32_t targetId) {
    Table* current = table().get();
    if (current == nullptr) {
        return false;
    }
    std::lock_guard guard(current->lock);
    const auto found = current->targets.find(targetId);
    if (found == current->targets.end()) {
        return false;
    }
    EmptyRecord record;
    found->second->sendEvent(code, &record);
    return true;
}

} // namespace OV::UIA::AsyncEventWindow
