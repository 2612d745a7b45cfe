// vst2probe: what the VST2 host makes of plug-in files.
//
//   vst2probe [--validate] PATH...        discovers the plug-ins of each file (folders are searched for ".so" and
//                                         ".dll" files) and prints their descriptors; --validate prints each
//                                         descriptor as validation refreshes it
//   vst2probe --impulse FILE [--id ID] [--blocks N] [--rate HZ]
//                                         runs a unit impulse through the effect (a shell member by its id) and
//                                         prints the energy of its output after the impulse's block
//
// Exit status: 0 done, 1 nothing was found or the effect did not load, 2 wrong usage.

#include "OV/BRKCOMMON/HOSTING/PluginUIDFactories.h"
#include "OV/GP/CommandLine.h"
#include "OV/HOSTING/PluginDescriptor.h"
#include "OV/HOSTING/PluginDiscovery.h"
#include "OV/HOSTING/VST2/VST2Plugin.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

using namespace OV::HOSTING;

namespace {

// Loads VST2 plug-ins under one host identity and reports on them in one of two ways. In the
// listing, main collects paths, discover expands each through pluginFiles and prints what
// discovery or validation returns through printDescriptor. In the measurement, impulse loads one
// effect, feeds it a single non-zero sample per input channel and sums the energy that comes out
// in later blocks. Results go to stdout, progress and errors to stderr.
const HostIdentity kProbeIdentity{"OV vst2probe", 0};

constexpr OV::GP::ProgramUsage kUsage{"vst2probe",
                                      "usage: vst2probe [--validate] PATH...\n"
                                      "       vst2probe --impulse FILE [--id ID] [--blocks N] [--rate HZ]\n"};

void printDescriptor(const PluginDescriptor& descriptor) {
    // The cast is to a reference, so a descriptor of another kind throws std::bad_cast instead of
    // printing wrong fields.
    const auto& vst2 = dynamic_cast<const VST2PluginDescriptor&>(descriptor);
    const auto category = OV::BRKCOMMON::HOSTING::descriptorCategory(descriptor);
    // The texts returned by value live until the end of the full expression, so their c_str()
    // pointers hold for the whole printf call. A descriptor without a category prints "-".
    std::printf("%s\n    id %s  vendor \"%s\"  version %s (vst %u)  category %s (flags 0x%x)\n    %s\n",
                descriptor.name.c_str(), OV::BRKCOMMON::HOSTING::vst2UidText(vst2.uid).c_str(),
                descriptor.vendor.c_str(), descriptor.versionText().c_str(), descriptor.vstVersion,
                category ? category->get().c_str() : "-", descriptor.categoryFlags, descriptor.path.c_str());
}

// A path that is not a folder, even one that does not exist, comes back as it is with no extension
// check, so discovery decides about it. In a folder the extension must match exactly: "a.dll" is
// taken, "a.DLL" is not. Links to folders are not followed.
std::vector<std::filesystem::path> pluginFiles(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) {
        files.push_back(path);
        return files;
    }
    // A successful increment clears error, so a failed type query on one entry does not end the
    // walk. A failed increment does end it, and the files found so far are kept.
    for (auto it = std::filesystem::recursive_directory_iterator(
             path, std::filesystem::directory_options::skip_permission_denied, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const auto extension = it->path().extension();
        if (it->is_regular_file(error) && (extension == ".so" || extension == ".dll"))
            files.push_back(it->path());
    }
    // Directory iteration has no defined order; sorting makes the listing repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

int discover(const std::vector<std::string>& paths, bool validate) {
    std::size_t found = 0;
    for (const auto& path : paths) {
        const auto files = pluginFiles(path);
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (files.size() > 1)
                std::fprintf(stderr, "[%zu/%zu] %s\n", i + 1, files.size(), files[i].c_str());
            for (const auto& descriptor : discoverPluginsInFile(files[i], kProbeIdentity)) {
                // Both choices give a list, so one loop prints either; validation may return an
                // empty one.
                const auto shown = validate ? revalidateDescriptor(*descriptor) : PluginDescriptorList{descriptor};
                if (shown.empty())
                    std::printf("%s: does not validate\n", descriptor->name.c_str());
                for (const auto& entry : shown)
                    printDescriptor(*entry);
                // Counts discovered descriptors, so a plug-in that does not validate still counts
                // towards exit status 0.
                ++found;
            }
        }
    }
    // Redirected stdout is buffered while stderr is not; without the flush the total could appear
    // ahead of the descriptors.
    std::fflush(stdout);
    std::fprintf(stderr, "%zu plug-in(s)\n", found);
    return found > 0 ? 0 : 1;
}

int impulse(const std::filesystem::path& file, std::uint32_t id, int blocks, float rate) {
    constexpr std::uint32_t kFrames = 512;
    VST2PluginDescriptor descriptor(file);
    descriptor.uid.id = id;
    try {
        VST2Plugin plugin(descriptor, kProbeIdentity);
        PluginProcessing& processing = *plugin.processing();
        const auto inputs = std::size_t(processing.pin(kPinInputs, 0)->channelCount());
        const auto outputs = std::size_t(processing.pin(kPinOutputs, 0)->channelCount());
        std::vector<std::vector<float>> in(inputs, std::vector<float>(kFrames));
        std::vector<std::vector<float>> out(outputs, std::vector<float>(kFrames));
        // Nothing below resizes the channel vectors, so the addresses collected here stay valid
        // through the last process call.
        std::vector<float*> inPointers;
        std::vector<float*> outPointers;
        for (auto& channel : in)
            inPointers.push_back(channel.data());
        for (auto& channel : out)
            outPointers.push_back(channel.data());
        processing.setSampleRate(rate);
        processing.setBlockSize(kFrames);
        processing.pin(kPinInputs, 0)->setBuffers(kFrames, inPointers.data());
        processing.pin(kPinOutputs, 0)->setBuffers(kFrames, outPointers.data());
        processing.startAudio();
        EventList events;
        const ProcessContext context;
        double tail = 0.0;
        for (int block = 0; block < blocks; ++block) {
            // Cleared before every block, or the 1.0 written for block 0 would be fed in again
            // each time.
            for (auto& channel : in)
                std::fill(channel.begin(), channel.end(), 0.0f);
            if (block == 0)
                for (auto& channel : in)
                    channel[0] = 1.0f;
            processing.process(events, context);
            // Block 0 is left out because it holds the direct response. The squares are summed
            // over all output channels, in double so that faint samples are not lost beside a
            // large sum.
            if (block > 0)
                for (const auto& channel : out)
                    for (const float sample : channel)
                        tail += double(sample) * sample;
        }
        processing.stopAudio();
        std::printf("%s (%s): %zu in, %zu out, latency %d; tail energy after %d blocks of %u frames at %g Hz: %.9g\n",
                    plugin.name().c_str(), plugin.vendor().c_str(), inputs, outputs, processing.latency(), blocks - 1,
                    kFrames, double(rate), tail);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vst2probe: %s\n", error.what());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (OV::GP::asksForHelp(argc, argv))
        return kUsage.help();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return kUsage.refuse("no PATH");
    // Recognised only as the first argument; further back it reaches the path loop below and is
    // refused as an option.
    if (args[0] == "--impulse") {
        if (args.size() < 2 || OV::GP::isOption(args[1]))
            return kUsage.refuseMissingValue(args[0]);
        std::uint32_t id = 0;
        int blocks = 100;
        float rate = 48000.0f;
        // The condition amounts to i < args.size(), so a trailing option without a value still
        // enters the loop and is refused there. With "--impulse f --id", i is 2, the size is 3,
        // and i + 1 fails the check.
        for (std::size_t i = 2; i + 1 < args.size() + 1; i += 2) {
            if (args[i] != "--id" && args[i] != "--blocks" && args[i] != "--rate")
                return kUsage.refuseArgument(args[i]);
            if (i + 1 >= args.size())
                return kUsage.refuseMissingValue(args[i]);
            char* end = nullptr;
            const std::string& value = args[i + 1];
            // Base 0 takes decimal, 0x hexadecimal and leading-zero octal. Parsing in 64 bits
            // before the cast lets an id be given signed or unsigned: -1 and 0xFFFFFFFF give the
            // same id.
            if (args[i] == "--id")
                id = static_cast<std::uint32_t>(std::strtoll(value.c_str(), &end, 0));
            else if (args[i] == "--blocks")
                blocks = static_cast<int>(std::strtol(value.c_str(), &end, 10));
            else
                rate = std::strtof(value.c_str(), &end);
            // Refuses a value with no number ("abc") or with text after it ("48k"). The defaults
            // pass the range tests, so a failure comes from the option just read. At least 2
            // blocks are needed, as the first adds nothing to the tail.
            if (end == value.c_str() || *end != '\0' || blocks < 2 || rate <= 0.0f)
                return kUsage.refuse(args[i] + " takes a number (--blocks 2 or more, --rate above 0)");
        }
        return impulse(args[1], id, blocks, rate);
    }
    bool validate = false;
    std::vector<std::string> paths;
    for (const auto& arg : args) {
        // Accepted anywhere among the paths, and applies to all of them, as discover runs after
        // the loop.
        if (arg == "--validate")
            validate = true;
        else if (OV::GP::isOption(arg))
            return kUsage.refuseArgument(arg);
        else
            paths.push_back(arg);
    }
    return paths.empty() ? kUsage.refuse("no PATH") : discover(paths, validate);
}
