#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace OV::Platform {

// A writer of machine settings that runs with rights this process lacks. Every call answers success or failure.
// Given only a product name it opens that product's key under the maker's machine key; given a base path and then a
// key name it opens that key below the base path; it then sets and gets text and 32-bit number values of the open
// key. Paths use backslashes and address the machine hive's 64-bit view ("Software\Wow6432Node\..." reaches what
// the 32-bit view shows).
class ElevatedSettingsWriter {
public:
    virtual ~ElevatedSettingsWriter() = default;

    virtual bool openProductKey(const std::string& productName) = 0;
    virtual bool setBasePath(const std::string& basePath) = 0;
    virtual bool openKey(const std::string& keyName) = 0;
    virtual bool setString(const std::string& name, const std::string& value) = 0;
    virtual bool setNumber(const std::string& name, std::uint32_t value) = 0;
    virtual bool getString(const std::string& name, std::string& value) = 0;
    virtual bool getNumber(const std::string& name, std::uint32_t& value) = 0;
};

// The writer this system has: there is no elevation here, so it refuses every call, and a machine write that the
// process has no rights for fails cleanly.
class RefusingElevatedSettingsWriter final : public ElevatedSettingsWriter {
public:
    bool openProductKey(const std::string& productName) override;
    bool setBasePath(const std::string& basePath) override;
    bool openKey(const std::string& keyName) override;
    bool setString(const std::string& name, const std::string& value) override;
    bool setNumber(const std::string& name, std::uint32_t value) override;
    bool getString(const std::string& name, std::string& value) override;
    bool getNumber(const std::string& name, std::uint32_t& value) override;
};

using ElevatedSettingsWriterFactory = std::function<std::shared_ptr<ElevatedSettingsWriter>()>;

// Starts an elevated writer; null when none could be started. Each call starts a new one.
std::shared_ptr<ElevatedSettingsWriter> connectElevatedSettingsWriter();

// Replaces how writers are started (for tests); an empty factory restores the refusing writer.
void setElevatedSettingsWriterFactory(ElevatedSettingsWriterFactory factory);

} // namespace OV::Platform
