#include "platform/settings/ElevatedSettingsWriter.h"

#include <mutex>
#include <syslog.h>

namespace OV::Platform {

namespace {

struct FactorySlot {
    std::mutex mutex;
    ElevatedSettingsWriterFactory factory;
};

FactorySlot& factorySlot() {
    static FactorySlot slot;
    return slot;
}

bool refuse(const char* operation) {
    static std::once_flag logged;
    std::call_once(logged, [operation] {
        syslog(LOG_NOTICE, "machine settings need rights this process lacks; no elevated writer exists (%s refused)",
               operation);
    });
    return false;
}

} // namespace

bool RefusingElevatedSettingsWriter::openProductKey(const std::string&) {
    return refuse("openProductKey");
}

bool RefusingElevatedSettingsWriter::setBasePath(const std::string&) {
    return refuse("setBasePath");
}

bool RefusingElevatedSettingsWriter::openKey(const std::string&) {
    return refuse("openKey");
}

bool RefusingElevatedSettingsWriter::setString(const std::string&, const std::string&) {
    return refuse("setString");
}

bool RefusingElevatedSettingsWriter::setNumber(const std::string&, std::uint32_t) {
    return refuse("setNumber");
}

bool RefusingElevatedSettingsWriter::getString(const std::string&, std::string&) {
    return refuse("getString");
}

bool RefusingElevatedSettingsWriter::getNumber(const std::string&, std::uint32_t&) {
    return refuse("getNumber");
}

std::shared_ptr<ElevatedSettingsWriter> connectElevatedSettingsWriter() {
    ElevatedSettingsWriterFactory factory;
    {
        std::lock_guard lock(factorySlot().mutex);
        factory = factorySlot().factory;
    }
    if (factory) {
        return factory();
    }
    return std::make_shared<RefusingElevatedSettingsWriter>();
}

void setElevatedSettingsWriterFactory(ElevatedSettingsWriterFactory factory) {
    std::lock_guard lock(factorySlot().mutex);
    factorySlot().factory = std::move(factory);
}

} // namespace OV::Platform
