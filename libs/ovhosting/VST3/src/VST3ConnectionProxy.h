#pragma once

// Stands between a plug-in's component and its controller: the side it stands for (the source) connects to the
// proxy, and the proxy forwards the source's messages to its peer.

#include "kit/FObject.h"

namespace OV::HOSTING {

class VST3ConnectionProxy final : public Steinberg::FObject, public Steinberg::Vst::IConnectionPoint {
public:
    explicit VST3ConnectionProxy(Steinberg::Vst::IConnectionPoint* source) : m_source(source) {}

    OV_FOBJECT_REFCOUNT
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override;
    Steinberg::FClassID isA() const override { return "VST3ConnectionProxy"; }
    bool isTypeOf(Steinberg::FClassID name, bool includeBases = true) const override {
        return classIdsEqual(name, "VST3ConnectionProxy") || (includeBases && FObject::isTypeOf(name, true));
    }

    // Keeps other as the peer and connects the source to this proxy; kResultFalse when a peer is set already.
    Steinberg::tresult PLUGIN_API connect(Steinberg::Vst::IConnectionPoint* other) override;
    // kInvalidArgument unless other is the peer.
    Steinberg::tresult PLUGIN_API disconnect(Steinberg::Vst::IConnectionPoint* other) override;
    // To the peer; kResultFalse without one.
    Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) override;

    Steinberg::Vst::IConnectionPoint* peer() const { return m_peer; }

private:
    // Declared so that the peer goes first.
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> m_source;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> m_peer;
};

} // namespace OV::HOSTING
