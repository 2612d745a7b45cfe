/*
 * Wraps the agent's A, M and second-generation S keyboard devices in proxies with a display name
 * and no MIDI ports, and gives the S model its output-report writers. The writers share
 * writeReport and differ only in report id and payload size. Their fixed-size spans fix each
 * report's length at compile time, so an array of another length is not accepted.
 */
#include "OV/HWS2/PlenaraKeyboardModels.h"

#include "OV/Dawlink/PlenaraDirixMK2.h"
#include "OV/Dawlink/PlenaraKeyboards.h"

#include "OV/QHL2/SERVER/devices/ControllerDevice.h"
#include "OV/QHL2/SERVER/devices/HIDDevice.h"

#include "NewDeviceUnlessGiven.h"

namespace OV::QHL2::SERVER {

PlenaraDirixA::PlenaraDirixA(std::shared_ptr<ControllerDevice> device)
    : ControllerDeviceProxy(orNew<Plenara::DirixA::Device>(std::move(device)), "Plenara Dirix A") {
    setMIDIPortCounts(0, 0);
}

PlenaraDirixM::PlenaraDirixM(std::shared_ptr<ControllerDevice> device)
    : ControllerDeviceProxy(orNew<Plenara::DirixM::Device>(std::move(device)), "Plenara Dirix M") {
    setMIDIPortCounts(0, 0);
}

PlenaraDirixMK2::PlenaraDirixMK2(std::shared_ptr<ControllerDevice> device)
    : ControllerDeviceProxy(orNew<Plenara::DirixMK2::Device>(std::move(device)), "Plenara Dirix MK2") {
    setMIDIPortCounts(0, 0);
}

// The length comes from the span, which has lost its fixed size here: writeReportA1 arrives with
// id 0xA1 and 203 payload bytes. The id is not part of the payload.
void PlenaraDirixMK2::writeReport(uint8_t reportId, std::span<const uint8_t> payload) {
    const HIDReport report(reportId, payload.data(), payload.size());
    static_cast<void>(wrappedDevice()->writeOutputReport(report)); // the writers report nothing back
}

void PlenaraDirixMK2::writeReportA0(std::span<const uint8_t, 2> payload) {
    writeReport(0xA0, payload);
}

void PlenaraDirixMK2::writeReportA1(std::span<const uint8_t, 203> payload) {
    writeReport(0xA1, payload);
}

void PlenaraDirixMK2::writeReportA2(std::span<const uint8_t, 44> payload) {
    writeReport(0xA2, payload);
}

void PlenaraDirixMK2::writeReportA3(std::span<const uint8_t, 72> payload) {
    writeReport(0xA3, payload);
}

void PlenaraDirixMK2::writeReportA4(std::span<const uint8_t, 128> payload) {
    writeReport(0xA4, payload);
}

void PlenaraDirixMK2::writeReportAF(std::span<const uint8_t, 2> payload) {
    writeReport(0xAF, payload);
}

} // namespace OV::QHL2::SERVER
