#include "hooks/InputHooks.h"

namespace OV::QHL2::SERVER::Hooks {

namespace {

class PotiCalibration final : public PotCalibration {
public:
    explicit PotiCalibration(PotiCalibrator& calibrator) : m_calibrator(calibrator) {}
    void setState(uint32_t command) override { m_calibrator.setState(command); }
    bool hasValue() const override { return m_calibrator.hasValue(); }
    void requestReport() override { m_calibrator.setReportPending(); }
    float value() const override { return m_calibrator.output(); }

private:
    PotiCalibrator& m_calibrator;
};

} // namespace

bool handlePotiRequest(std::span<PotiCalibrator> potis, PotTarget target, uint64_t sender, Message& message,
                       bool& storeUserData) {
    std::vector<PotiCalibration> calibrations;
    calibrations.reserve(potis.size());
    std::vector<PotCalibration*> pointers;
    pointers.reserve(potis.size());
    for (PotiCalibrator& poti : potis) {
        calibrations.emplace_back(poti);
        pointers.push_back(&calibrations.back());
    }
    target.pots = pointers;
    target.storeUserData = [&storeUserData](uint32_t) { storeUserData = true; };
    return handlePotMessage(target, sender, message);
}

} // namespace OV::QHL2::SERVER::Hooks
