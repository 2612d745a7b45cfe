#pragma once

// What the groove boxes' preference-panel tests share: the family's panel over a connected model whose proxy talks to
// a recording hardware server, which answers the unit's values as the test says (and gives the editor the unit's
// focus where the test asks for it), and the map handler's reports.

#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/Message.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QWL/BrightSlider.h"
#include "OV/TestSupport/DeviceProxyRecorder.h"
#include "OV/TestSupport/IPCTestSupport.h"
#include "OV/TestSupport/TestHardwareServer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace OV::PictureTesting {

template <class FamilyModel, class Proxy, class Panel> class GrooveBoxPanelTest : public ::testing::Test {
protected:
    using Words = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

    void SetUp() override {
        OV_SKIP_IF_SOCKET_DOES_NOT_FIT(pipes.path());
        server.setRequestHandler([this](QHL2::Message& message) {
            if (!answer(message))
                return false;
            message.setReply(QHL2::WordFrame::kValueOffset, answerSize(message));
            return true;
        });
        ASSERT_TRUE(server.start());
        auto proxy = std::make_unique<Proxy>();
        Proxy* attached = proxy.get();
        // A proxy that is to hold the focus listens to the service's notifications, as an arrival leaves it.
        ASSERT_TRUE(proxy->attach("unit", QHL2::FourCC::EditorApplication, QHL2::FourCC::MidiClient,
                                  withFocus() ? &callback : nullptr));
        if (withFocus()) {
            ASSERT_TRUE(callback.waitForCalls(1));
        }
        model.setController(std::move(proxy));
        model.setConnected(true);
        if (withFocus()) {
            QHL2::Message focus(QHL2::Codes::FocusState);
            focus.setRequestSize(8);
            focus.setWord(QHL2::WordFrame::kStatusOffset, QHL2::FourCC::True);
            ASSERT_TRUE(server.notify(focus));
            ASSERT_TRUE(QHL2::IPCTesting::waitUntil([attached] { return attached->hasFocus(); }));
        }
        QHL2::MapHandler& handler = model.getMapHandler();
        handler.setPropertyChangedCallback(
            [this](const QHL2::TemplateProperty& property) { reported.push_back(property); });
        // Reports pass while the handler's device is on; it gets no proxy, so that its update thread draws nothing.
        handler.onDeviceStateChanged(true);
        panel = std::make_shared<Panel>(&model, nullptr);
    }

    // The server answers through the test's own operation: it stops while the whole test is there.
    void TearDown() override {
        panel.reset();
        server.stop();
    }

    // Whether the editor holds the unit's focus from the start (the panels that need it to show their rows).
    virtual bool withFocus() const { return false; }
    // The unit's answer to a request: its value written into the message; false for a request it leaves unanswered.
    virtual bool answer(QHL2::Message& message) = 0;
    // The bytes of an answer's value: a word, or none for a reply that the proxy takes as no answer.
    virtual std::uint32_t answerSize(const QHL2::Message&) { return QHL2::WordFrame::kWordSize; }

    QWL::BrightSlider& slider(std::uint32_t code) { return dynamic_cast<QWL::BrightSlider&>(*panel->rowWidget(code)); }
    // The user moves the slider.
    void move(std::uint32_t code, std::int32_t position) { slider(code).setPosition(position, true); }
    // Once the proxy's requests arrived (a synchronous request after them).
    void flush() {
        std::uint32_t version = 0;
        EXPECT_TRUE(model.getController()->getServiceVersion(version));
    }
    // The (screen, value) words of the server's messages of the code.
    Words settings(std::uint32_t code) {
        flush();
        return server.subjectsAndValues(code);
    }

    QHL2::IPCTesting::PipeFolderScope pipes;
    // At the port of the service that the family's proxy attaches at.
    QHL2::IPCTesting::TestHardwareServer server{QHL2::IPCTesting::serviceOptionsFor(Proxy().modelProfile().productId)};
    QHL2::Testing::RecordingCallback callback;
    FamilyModel model;
    std::vector<QHL2::TemplateProperty> reported;
    std::shared_ptr<Panel> panel;
};

} // namespace OV::PictureTesting
