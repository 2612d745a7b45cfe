// The time of one meter change on the S-series surface: the host reports a meter value, the surface looks up the
// element, thins the value and frames and hands one SysEx message to the host. Reference: framing the same message
// alone. No goal: meters come at the host's meter rate.

#include "HWRemotePlenaraDirixS.h"

#include "dawremote/DawSysexMessage.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Steinberg;
using OV::DawRemote::DawSysexMessage;
using OV::DawRemote::HWRemotePlenaraDirixS;
using OV::DawRemote::MeterThinningTables;

// A host that answers the binding of the left meters (handles 0-7) and counts what it is sent.
class MeterHost final : public IRemoteHost, public ISurfaceBuilder {
public:
    void setOption(uint32, int32) override {}
    ISurfaceBuilder* createSurface(const char*, int32, int32) override { return this; }
    void declareUserFunctions(const UserFunction*, int32) override {}
    void declareElement(const ElementDeclaration&) override {}
    int32 findElement(const char*) override { return -1; }
    bool getElementBinding(int32 handle, ElementBinding& binding) override {
        binding = {0xB0, 15, uint16(96 + handle)};
        return handle >= 0 && handle < 8;
    }
    bool getValueDisplayText(int32, char*, int32) override { return false; }
    int32 createBank(int32, int32, int32, int32, int32, int32) override { return m_banks++; }
    bool getBankText(int32, int32, char*, int32) override { return false; }
    void sendSysex(const uint8* start, int32 count) override {
        benchmark::DoNotOptimize(start);
        m_bytes += count;
    }
    void sendShortMessage(uint8, uint8, uint8) override {}
    void applyElementInput(int32, int32) override {}
    bool activate() override { return true; }
    bool deactivate() override { return true; }
    void handleValueChange(const ElementBinding&, int32, int32) override {}
    void addLayer(const char*) override {}
    void bindValue(const char*, const char*, const char*, int32, const char*, int32) override {}
    void bindCommand(const char*, const char*, const char*, const char*, int32) override {}
    IElementGroup* addGroup(const char*, const char*, int32, int32, int32) override { return nullptr; }

    int64_t bytes() const { return m_bytes; }

private:
    int32 m_banks = 0;
    int64_t m_bytes = 0;
};

void MeterChange(benchmark::State& state) {
    MeterHost host;
    MeterThinningTables meters;
    KitPtr<IHWRemote> surface = KitPtr<IHWRemote>::adopt(newKitObject<HWRemotePlenaraDirixS>(meters));
    surface->createSurface(&host, 0, 0);
    int32 level = 0;
    for (auto _ : state) {
        // A rising meter: every change passes the thinning and is sent.
        level = level >= 10000 ? 1 : level + 1;
        surface->onValueChange({0xB0, 15, 96}, 0, level);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes"] = double(host.bytes());
}
BENCHMARK(MeterChange);

void FramingReference(benchmark::State& state) {
    int32 level = 0;
    for (auto _ : state) {
        level = level >= 10000 ? 1 : level + 1;
        const std::vector<uint8_t> bytes = DawSysexMessage{80, level, {}}.toBytes();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FramingReference);

} // namespace
