#pragma once

// What the groove-box model tests share: a family model with an attached proxy on a recording hardware server and
// the map handler's reports, for the preference rows' device values.

#include "UnitTestSupport.h"

#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/TestSupport/IPCTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace OV::EditorTesting {

template <class FamilyModel, class Proxy> class GrooveBoxDeviceValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        OV_SKIP_IF_SOCKET_DOES_NOT_FIT(pipes.path());
        ASSERT_TRUE(server.start());
        auto proxy = std::make_unique<Proxy>();
        ASSERT_TRUE(proxy->attach("unit", QHL2::FourCC::EditorApplication, QHL2::FourCC::MidiClient, nullptr));
        model.setController(std::move(proxy));
        QHL2::MapHandler& handler = model.getMapHandler();
        handler.setPropertyChangedCallback(
            [this](const QHL2::TemplateProperty& property) { reported.push_back(property); });
        // The handler reports values while its device is on; it gets no proxy, so that its update thread draws
        // nothing to the recording server.
        handler.onDeviceStateChanged(true);
    }

    // The (screen, value) words of the server's messages of the code, once the proxy's requests arrived.
    std::vector<std::pair<uint32_t, uint32_t>> settings(uint32_t code) {
        EXPECT_TRUE(flushRequests(*model.getController()));
        return server.subjectsAndValues(code);
    }

    QHL2::IPCTesting::PipeFolderScope pipes;
    // At the port of the service that the family's proxy attaches at.
    QHL2::IPCTesting::TestHardwareServer server{QHL2::IPCTesting::serviceOptionsFor(Proxy().modelProfile().productId)};
    FamilyModel model;
    std::vector<QHL2::TemplateProperty> reported;
};

} // namespace OV::EditorTesting
