#pragma once

// The editor controllers of the DJ controllers: the eight single-unit families, and the D2, F1, X1 and X1 MK2 with
// one controller per unit and master and instance classes of their own.

#include "OV/Editor/FamilyControllers.h"
#include "OV/Editor/SpindraDirixModels.h"

namespace OV {

// The device pictures, made by the widget framework.
class SpindraDirixS2Widget;
class SpindraDirixS2MK2Widget;
class SpindraDirixS4Widget;
class SpindraDirixS4MK2Widget;
class SpindraDirixS5Widget;
class SpindraDirixS8Widget;
class SpindraDirixZ1Widget;
class SpindraDirixZ2Widget;
class SpindraDirixD2Widget;
class SpindraDirixF1Widget;
class SpindraDirixX1Widget;
class SpindraDirixX1MK2Widget;

// The two deck families' calibrations: the preference panel's rows start them; each runs its wizard modally through
// the main window and returns when the wizard has closed. A run holds the proxy the model had as it started; without
// a connected unit, a proxy of the family or a main window nothing runs, and once the model let that proxy go the
// wizard's steps send nothing.
class SpindraDirixS2Controller final
    : public SingleUnitController<SpindraDirixS2ModelBase, QHL2::Spindra::DirixS2MK1::Subscription,
                                  SpindraDirixS2Widget> {
public:
    using SingleUnitController::SingleUnitController;

    // Group 0 effect knobs, 1 EQ knobs and the sample volume knob, 2 vertical faders, 3 crossfader.
    void startPotiCalibration(uint32_t group) const;
    // Jog wheel 0 left, 1 right.
    void startJogwheelCalibration(uint32_t jogwheel) const;
    // The unit answered the jog wheel's calibration state, and it is not 255.
    bool hasJogwheelCalibrationState(uint32_t jogwheel) const;
    // The wizard texts by key (0 title, 1 instruction, 2 and 3 the directions) and group; any other key or group
    // leaves the text as it was.
    void getCalibrationText(uint8_t key, int32_t group, std::string& text) override;
    // Key 0: "Jog Wheel ( Left ) Calibration", or Right; any other key leaves the text as it was.
    void getJogCalibrationText(uint8_t key, bool rightSide, std::string& text) override;
};
// The four section families' pot calibrations: the preference panel's rows start them through
// showCalibrationDialog(group), which runs the wizard as the deck families' do and returns when it has closed.
// Groups: 0 effect knobs; 1 the S2 MK2's EQ and sample volume knobs, the S4 MK2's EQ and filter knobs, the S5's and
// S8's mixer knobs; then the S2 MK2's and S4 MK2's vertical faders, the S5's mixer faders, the S8's short faders
// and channel faders; last the crossfader (3, on the S8 4). The wizard skips the centre position from group 2 on.
// The S2 MK2 shows the S2's texts and the S4 MK2 the S4's.
class SpindraDirixS2MK2Controller final
    : public SingleUnitController<SpindraDirixS2MK2ModelBase, QHL2::Spindra::DirixS2MK2::Subscription,
                                  SpindraDirixS2MK2Widget> {
public:
    using SingleUnitController::SingleUnitController;

    void showCalibrationDialog(uint32_t group) override;
    void getCalibrationText(uint8_t key, int32_t group, std::string& text) override;
};
class SpindraDirixS4Controller final
    : public SingleUnitController<SpindraDirixS4ModelBase, QHL2::Spindra::DirixS4MK1::Subscription,
                                  SpindraDirixS4Widget> {
public:
    using SingleUnitController::SingleUnitController;

    // As the S2's; group 1 is the EQ and filter knobs.
    void startPotiCalibration(uint32_t group) const;
    void startJogwheelCalibration(uint32_t jogwheel) const;
    bool hasJogwheelCalibrationState(uint32_t jogwheel) const;
    void getCalibrationText(uint8_t key, int32_t group, std::string& text) override;
    void getJogCalibrationText(uint8_t key, bool rightSide, std::string& text) override;
};
class SpindraDirixS4MK2Controller final
    : public SingleUnitController<SpindraDirixS4MK2ModelBase, QHL2::Spindra::DirixS4MK2::Subscription,
                                  SpindraDirixS4MK2Widget> {
public:
    using SingleUnitController::SingleUnitController;

    void showCalibrationDialog(uint32_t group) override;
    void getCalibrationText(uint8_t key, int32_t group, std::string& text) override;
};
class SpindraDirixS5Controller final
    : public SingleUnitController<SpindraDirixS5ModelBase, QHL2::Spindra::DirixS5::Subscription, SpindraDirixS5Widget> {
public:
    using SingleUnitController::SingleUnitController;

    void showCalibrationDialog(uint32_t group) override;
    void getCalibrationText(uint8_t key, int32_t group, std::string& text) override;
};
class SpindraDirixS8Controller final
    : public SingleUnitController<SpindraDirixS8ModelBase, QHL2::Spindra::DirixS8::Subscription, SpindraDirixS8Widget> {
public:
    using SingleUnitController::SingleUnitController;

    void showCalibrationDialog(uint32_t group) override;
    void getCalibrationText(uint8_t key, int32_t group, std::string& text) override;
};
// The mixers' pot calibrations, one group at a time: knobs (0), faders (1) or the crossfader (2), whose wizards skip
// the centre position. The preference panels' "Recalibrate" rows run them; each runs its wizard modally through the
// main window and returns when it has closed; without a connected unit nothing runs. The positions are sought on the
// group's pots; the Z1 backs up, restores and ends the calibration on every pot at once, the Z2 backs up and
// restores on the group's pots and ends on every pot.
// Both show the same texts; the framework's showCalibrationDialog stays empty for them.
class SpindraDirixZ1Controller final
    : public SingleUnitController<SpindraDirixZ1ModelBase, QHL2::Spindra::DirixZ1::Subscription, SpindraDirixZ1Widget> {
public:
    using SingleUnitController::SingleUnitController;

    using eCalibrationGroup = QHL2::Spindra::DirixZ1::Controller::eCalibrationGroup;

    void runCalibration(eCalibrationGroup group) const;
    // The wizard texts by key (0 title, 1 instruction, 2 and 3 the directions) and group; any other key or group
    // leaves the text as it was.
    void getCalibrationText(uint8_t key, int32_t group, std::string& text) override;
};
class SpindraDirixZ2Controller final
    : public SingleUnitController<SpindraDirixZ2ModelBase, QHL2::Spindra::DirixZ2::Subscription, SpindraDirixZ2Widget> {
public:
    using SingleUnitController::SingleUnitController;

    using eCalibrationGroup = QHL2::Spindra::DirixZ2::Controller::eCalibrationGroup;

    void runCalibration(eCalibrationGroup group) const;
    void getCalibrationText(uint8_t key, int32_t group, std::string& text) override;
};

class SpindraDirixD2InstanceModel final : public MultiUnitInstanceModel<SpindraDirixD2ModelBase> {
public:
    using MultiUnitInstanceModel::MultiUnitInstanceModel;
};
class SpindraDirixD2MasterModel final
    : public MultiUnitMasterModel<SpindraDirixD2MasterModel, SpindraDirixD2ModelBase, SpindraDirixD2InstanceModel,
                                  QHL2::Spindra::DirixD2::Subscription> {};
// The D2's pot calibrations, started by its preference panel's two rows: group 0 the effect knobs, group 1 the
// faders, whose wizard skips the centre position. Each runs its wizard modally through the main window as the
// section families' do; without a connected unit nothing runs.
class SpindraDirixD2Controller final
    : public MultiUnitController<SpindraDirixD2MasterModel, SpindraDirixD2InstanceModel, SpindraDirixD2Widget> {
public:
    using MultiUnitController::MultiUnitController;

    void showCalibrationDialog(uint32_t group) override;
    // The wizard texts by key (0 title, 1 instruction, 2 and 3 the directions) and group; any other key or group
    // leaves the text as it was.
    void getCalibrationText(uint8_t key, int32_t group, std::string& text) override;
};

class SpindraDirixF1InstanceModel final : public MultiUnitInstanceModel<SpindraDirixF1ModelBase> {
public:
    using MultiUnitInstanceModel::MultiUnitInstanceModel;
};
class SpindraDirixF1Model final
    : public MultiUnitMasterModel<SpindraDirixF1Model, SpindraDirixF1ModelBase, SpindraDirixF1InstanceModel,
                                  QHL2::Spindra::DirixF1::Subscription> {};
// The F1's calibrations of its four knobs (group 0) and four faders (group 1, no centre position): the positions are
// sought on the group's pots, the backup, restore and end go to every pot of the unit. Without a connected unit
// nothing runs.
class SpindraDirixF1Controller final
    : public MultiUnitController<SpindraDirixF1Model, SpindraDirixF1InstanceModel, SpindraDirixF1Widget> {
public:
    using MultiUnitController::MultiUnitController;

    // The preference panel's rows: group 0 the knobs, any other the faders.
    void showCalibrationDialog(uint32_t group) override;
    void runCalibration(bool faders);
    // As the D2's, with the F1's texts.
    void getCalibrationText(uint8_t key, int32_t group, std::string& text) override;
};

class SpindraDirixX1InstanceModel final : public MultiUnitInstanceModel<SpindraDirixX1ModelBase> {
public:
    using MultiUnitInstanceModel::MultiUnitInstanceModel;
};
class SpindraDirixX1Model final
    : public MultiUnitMasterModel<SpindraDirixX1Model, SpindraDirixX1ModelBase, SpindraDirixX1InstanceModel,
                                  QHL2::Spindra::DirixX1MK1::Subscription> {};
// The X1's effect-knob calibration: every step goes to all pots of the unit, and the wizard asks for the centre
// position too. Its preference panel's row starts it; without a connected unit nothing runs.
class SpindraDirixX1Controller final
    : public MultiUnitController<SpindraDirixX1Model, SpindraDirixX1InstanceModel, SpindraDirixX1Widget> {
public:
    using MultiUnitController::MultiUnitController;

    // Runs the wizard modally through the main window and returns when it has closed.
    void startCalibration() const;
    // The X1 has one calibration, whatever the group.
    void showCalibrationDialog(uint32_t /*group*/) override { startCalibration(); }
    // The wizard texts by key (0 title, 1 instruction, 2 and 3 the directions), whatever the group; any other key
    // leaves the text as it was.
    void getCalibrationText(uint8_t key, int32_t group, std::string& text) override;
};

class SpindraDirixX1MK2InstanceModel final : public MultiUnitInstanceModel<SpindraDirixX1MK2Model> {
public:
    using MultiUnitInstanceModel::MultiUnitInstanceModel;
};
class SpindraDirixX1MK2MasterModel final
    : public MultiUnitMasterModel<SpindraDirixX1MK2MasterModel, SpindraDirixX1MK2Model, SpindraDirixX1MK2InstanceModel,
                                  QHL2::Spindra::DirixX1MK2::Subscription> {};
// The X1 MK2's knob calibration, as the X1's with its own texts.
class SpindraDirixX1MK2Controller final
    : public MultiUnitController<SpindraDirixX1MK2MasterModel, SpindraDirixX1MK2InstanceModel,
                                 SpindraDirixX1MK2Widget> {
public:
    using MultiUnitController::MultiUnitController;

    // Runs the wizard modally, whatever the group; without a connected unit nothing runs.
    void showCalibrationDialog(uint32_t group) override;
    void getCalibrationText(uint8_t key, int32_t group, std::string& text) override;
};

OV_SINGLE_UNIT_FAMILY_TEMPLATES(extern, SpindraDirixS2ModelBase, QHL2::Spindra::DirixS2MK1::Subscription,
                                SpindraDirixS2Widget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(extern, SpindraDirixS2MK2ModelBase, QHL2::Spindra::DirixS2MK2::Subscription,
                                SpindraDirixS2MK2Widget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(extern, SpindraDirixS4ModelBase, QHL2::Spindra::DirixS4MK1::Subscription,
                                SpindraDirixS4Widget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(extern, SpindraDirixS4MK2ModelBase, QHL2::Spindra::DirixS4MK2::Subscription,
                                SpindraDirixS4MK2Widget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(extern, SpindraDirixS5ModelBase, QHL2::Spindra::DirixS5::Subscription,
                                SpindraDirixS5Widget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(extern, SpindraDirixS8ModelBase, QHL2::Spindra::DirixS8::Subscription,
                                SpindraDirixS8Widget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(extern, SpindraDirixZ1ModelBase, QHL2::Spindra::DirixZ1::Subscription,
                                SpindraDirixZ1Widget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(extern, SpindraDirixZ2ModelBase, QHL2::Spindra::DirixZ2::Subscription,
                                SpindraDirixZ2Widget);
OV_MULTI_UNIT_FAMILY_TEMPLATES(extern, SpindraDirixD2ModelBase, QHL2::Spindra::DirixD2::Subscription,
                               SpindraDirixD2Widget, SpindraDirixD2MasterModel, SpindraDirixD2InstanceModel);
OV_MULTI_UNIT_FAMILY_TEMPLATES(extern, SpindraDirixF1ModelBase, QHL2::Spindra::DirixF1::Subscription,
                               SpindraDirixF1Widget, SpindraDirixF1Model, SpindraDirixF1InstanceModel);
OV_MULTI_UNIT_FAMILY_TEMPLATES(extern, SpindraDirixX1ModelBase, QHL2::Spindra::DirixX1MK1::Subscription,
                               SpindraDirixX1Widget, SpindraDirixX1Model, SpindraDirixX1InstanceModel);
OV_MULTI_UNIT_FAMILY_TEMPLATES(extern, SpindraDirixX1MK2Model, QHL2::Spindra::DirixX1MK2::Subscription,
                               SpindraDirixX1MK2Widget, SpindraDirixX1MK2MasterModel, SpindraDirixX1MK2InstanceModel);

} // namespace OV
