#include "OV/dawcontrol/hw/plenara_dirix/mk2/KeyboardPages.h"

#include "OV/dawcontrol/Identifiers.h"
#include "ov/pic/Context.h"
#include "ov/pic/Exception.h"
#include "ov/pic/QWLPage.h"
#include "ov/pic/View.h"

#include "OV/QWL/Bar.h"
#include "OV/QWL/PaintContext.h"

#include "OV/QHL2/SERVER/ServerTrace.h"

#include <memory>
#include <string>

namespace OV::dawcontrol::hw::plenara_dirix::mk2::pages {

namespace {

constexpr int32_t kPageWidth = 960;
constexpr int32_t kPageHeight = 272;
constexpr const char* kLogChannel = "Dlnk.pds2";

// The drawing of a page whose widget tree is not part of this agent: the page's ground across both displays, the
// colour a display shows while no page draws.
class GroundPage final : public ov::pic::QWLPage {
public:
    static constexpr std::uint32_t kGround = ov::pic::View::kBlankColour;

    explicit GroundPage(GP::InternedString id) : QWLPage(id, kPageWidth, kPageHeight) {
        const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
        rootBar().setPaintFunction([](QWL::Bar& bar, QWL::PaintContext& context) {
            context.fillAndFrame({0, 0, bar.getSize().width, bar.getSize().height}, kGround, 0);
        });
    }

    void parameterAdded(const ov::pic::Parameter&) override {}
    void parameterChanged(GP::InternedString, std::int64_t) override {}
    void parameterChanged(GP::InternedString, double, bool) override {}
    void textAdded(GP::InternedString, const std::string&) override {}
    void textChanged(GP::InternedString, const std::string&) override {}
};

// Pushes the page's drawing page into the manager's context and waits for it; a refusal is logged.
void attachDrawingPage(ov::pic::Context* context, GP::InternedString id, const char* method) {
    if (context == nullptr)
        return;
    try {
        context->pushPage(std::make_unique<GroundPage>(id)).get();
    } catch (const ov::pic::Exception& failure) {
        serverTrace(QHL2::SERVER::kTraceWarning, kLogChannel, "%s: %s: %s\n", method, failure.what());
    }
}

} // namespace

ServerPage::ServerPage(IControllerHandle& handle) : PDS2HardwarePage(handle, kButton, kFallBackToDefaultFlag) {}

void ServerPage::attach() {
    attachDrawingPage(context(), id(), "ServerPage::attach()");
}

GP::InternedString ServerPage::id() const {
    return kPageServer;
}

HardwareSetup::HardwareSetup(IControllerHandle& handle) : PDS2HardwarePage(handle, kButton, kFallBackToDefaultFlag) {}

void HardwareSetup::attach() {
    attachDrawingPage(context(), id(), "HardwareSetup::attach()");
}

GP::InternedString HardwareSetup::id() const {
    return kPageSetup;
}

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2::pages
