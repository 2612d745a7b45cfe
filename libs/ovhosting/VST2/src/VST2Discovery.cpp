#include "OV/HOSTING/VST2/VST2Discovery.h"

#include "OV/HOSTING/PluginDescriptor.h"
#include "OV/HOSTING/VST2/VST2Plugin.h"
#include "PluginTextBuffer.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace OV::HOSTING {

using namespace VST2;

namespace {

constexpr std::uint32_t kOldestVstVersion = 2000;
// The answers a shell gives before it is taken as one that never ends its list: far above the members of any real
// shell, and more than one answer of the scanner holds.
constexpr std::size_t kMaxShellAnswers = 4096;

} // namespace

PluginDescriptorList discoverVST2Plugins(const std::filesystem::path& path, const HostIdentity& host) {
    PluginDescriptorList found;
    try {
        auto file = std::make_shared<VST2PluginDescriptor>(path);
        VST2Plugin plugin(*file, host);
        file->uid.id = static_cast<std::uint32_t>(plugin.getUniqueId());
        file->vendor = plugin.vendor();
        file->lastWriteTime = lastWriteSecondsOf(path);
        if (plugin.dispatch(effGetPlugCategory) != kPlugCategShell) {
            found.push_back(std::move(file));
            return found;
        }
        for (std::size_t answers = 0;; ++answers) {
            if (answers == kMaxShellAnswers) {
                std::fprintf(stderr, "VST2 shell \"%s\" lists more than %zu plug-ins: the rest is ignored\n",
                             path.c_str(), kMaxShellAnswers);
                break;
            }
            PluginTextBuffer name;
            const auto id = static_cast<std::int32_t>(plugin.dispatch(effShellGetNextPlugin, 0, 0, name.data()));
            if (id == 0)
                break;
            const std::string text = name.text(kShellNameBytes);
            if (text.empty())
                continue; // counted all the same: a shell that answers only empty names ends at the bound
            auto member = std::make_shared<VST2PluginDescriptor>(*file);
            member->uid.id = static_cast<std::uint32_t>(id);
            member->name = text;
            found.push_back(std::move(member));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Error while discovering VST2 plugins in \"%s\", exception: %s\n", path.c_str(),
                     error.what());
    }
    return found;
}

PluginDescriptorList validateVST2Descriptor(const VST2PluginDescriptor& descriptor) {
    try {
        auto copy = std::make_shared<VST2PluginDescriptor>(descriptor);
        VST2Plugin plugin(*copy, HostIdentity{});
        copy->categoryFlags |= plugin.isInstrument() ? kCategoryInstrument : kCategoryEffect;
        copy->uid.id = static_cast<std::uint32_t>(plugin.getUniqueId());
        copy->vendor = plugin.vendor();
        if (copy->vendor.empty())
            copy->vendor = "Unknown";
        else if (copy->vendor.starts_with(makerName()))
            copy->vendor = makerName();
        if (plugin.dispatch(effCanDo, 0, 0, const_cast<char*>("receiveVstMidiEvent")) != -1)
            copy->categoryFlags |= kCategoryMidiInput;
        const std::intptr_t vendorVersion = plugin.dispatch(effGetVendorVersion);
        if (vendorVersion > 0)
            copy->vendorVersion = static_cast<std::uint32_t>(vendorVersion);
        const std::intptr_t vstVersion = plugin.dispatch(effGetVstVersion);
        copy->vstVersion = vstVersion > 2100 ? static_cast<std::uint32_t>(vstVersion) : kOldestVstVersion;
        copy->code = 2;
        copy->lastWriteTime = lastWriteSecondsOf(copy->path);
        return {copy};
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace OV::HOSTING
