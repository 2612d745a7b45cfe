/*
 * Builds plug-in descriptors with fixed contents for the archive and collection tests. The worked
 * examples start from the general builders and set further fields to constants, so the bytes
 * written for them are the same in each run. Every call makes a new descriptor owned by the
 * returned pointer.
 */
#pragma once

// Descriptors of the archive and collection tests.

#include "OV/BRKCOMMON/HOSTING/PluginCollection.h"

#include <memory>
#include <string>

namespace OV::BRKCOMMON::HOSTING::test {

inline std::shared_ptr<OV::HOSTING::VST2PluginDescriptor> vst2(const std::string& path, const std::string& name,
                                                               std::uint32_t id = 0) {
    auto descriptor = std::make_shared<OV::HOSTING::VST2PluginDescriptor>();
    descriptor->path = path;
    descriptor->name = name;
    descriptor->uid.id = id;
    return descriptor;
}

inline std::shared_ptr<OV::HOSTING::VST3PluginDescriptor> vst3(const std::string& path, const std::string& name) {
    auto descriptor = std::make_shared<OV::HOSTING::VST3PluginDescriptor>();
    descriptor->path = path;
    descriptor->name = name;
    return descriptor;
}

// The worked example: VST2 descriptor A and VST3 descriptor B.
inline std::shared_ptr<OV::HOSTING::VST2PluginDescriptor> exampleA() {
    // The four bytes of the id all differ, so a change of byte order would show in the archive.
    auto a = vst2("C:\\A.dll", "A", 0x41424344);
    a->lastWriteTime = 1700000000;
    a->vendor = "V";
    a->code = 2;
    a->categoryFlags = 2;
    a->vendorVersion = 65536;
    a->vstVersion = 2400;
    return a;
}

inline std::shared_ptr<OV::HOSTING::VST3PluginDescriptor> exampleB() {
    auto b = vst3("C:\\B.vst3", "B");
    b->lastWriteTime = 1700000001;
    b->vendor = "V";
    b->categoryFlags = 1;
    // The bytes run from 0 to 15, so no two can be swapped unnoticed.
    for (std::size_t i = 0; i < 16; ++i)
        b->uid.cid[i] = std::uint8_t(i);
    return b;
}

} // namespace OV::BRKCOMMON::HOSTING::test
