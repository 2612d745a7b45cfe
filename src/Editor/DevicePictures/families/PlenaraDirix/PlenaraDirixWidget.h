#pragma once

// The device picture of one unit of the first keyboard generation, top to bottom: the mapping panel with the unit's
// knobs, touch strips and pedal inputs, the key bed with the key-zone editor over all 128 MIDI notes, its frame label
// and octave labels, and the footer with the key-zone name field and the "Add" button. The family's sheet
// (PlenaraDirix.txt, under the panel id "PlenaraDirixSPanel") places and draws every part.
//
// The constructors build the whole tree once; what fills it later (the mapping panel's controls, the keys, the frame
// label's place) runs through buildLayout and the key bed's own steps (PlenaraDirixKeyboardWidget.h). A picture
// made over another family's model keeps a null model and builds the same tree.
//
// UI thread only; every part is held by shared pointers.

#include "PlenaraDirix/PlenaraDirixKeyboardWidget.h"

#include "OV/DevicePictures/PagedSingleSectionPicture.h"
#include "OV/GP/Signal.h"
#include "OV/QWL/Bar.h"
#include "OV/UIA/Picture.h"

#include <cstdint>
#include <memory>
#include <string>

namespace OV {

namespace QWL {
class Button;
class Label;
class TextEdit;
} // namespace QWL

class Model;
class PlenaraDirixModelBase;
class PlenaraDirixWidget;

// The upper panel: "MainPanel", whose content buildLayout makes.
class PlenaraDirixMappingWidget : public QWL::Bar {
public:
    PlenaraDirixMappingWidget(PlenaraDirixWidget* picture, PlenaraDirixModelBase* model);

    // Under mainPanel, in this order: the areas of the two touch strips, the pedal and the footswitch (filed under the
    // page-independent group, "page" "<Page>"), the knob page menu ("Knob", page set 0) and the eight knobs (page
    // set 0, "page" "Knob"); the sheet places each area by its style name, the control name.
    void buildLayout();

    PlenaraDirixWidget* picture;
    PlenaraDirixModelBase* model;
    std::shared_ptr<QWL::Bar> mainPanel;
};

class PlenaraDirixWidget : public PagedSingleSectionPicture {
public:
    // A template holds at most this many key zones.
    static constexpr std::size_t kMaxKeyZones = 16;
    // Older firmware brings the notice.
    static constexpr std::int32_t kNoticeFirmware = 69;
    // The per-user setting that, when not 0, suppresses the notice.
    static constexpr const char* kNoticeSetting = "PlenaraDirixNotifyFWUpdate";
    // The firmware-update page on the maker's web host (the editor's, "https://www.orvanta.example/").
    static constexpr const char* kFirmwareUpdateAddress = "https://www.orvanta.example/pdbd-firmware-update-win";

    explicit PlenaraDirixWidget(Model& model);
    // The ten parts go before the picture base.
    ~PlenaraDirixWidget() override;

    Model& getModel() override { return m_shownModel; }
    // The keyboard's picture frames its selected controls and has no "all labels" choice.
    bool supportsShowAllLabels() const override { return false; }
    // The insert button is enabled while the template has room for another key zone, and the name field follows the
    // selected zones; in a window, the firmware notice of a keyboard connected when the picture was built, else the
    // connection's check; then the base's after-layout step.
    void afterLayout() override;
    // A connected keyboard may bring the firmware notice; one that left takes any notice over the picture with it
    // and lets the next connection show it again.
    void onDeviceChange(bool connected) override;
    // The "New Features" notice over the picture, once per connection: not while an overlay is shown, when the
    // user asked not to see it again ("PlenaraDirixNotifyFWUpdate" not 0) or for firmware 69 or newer (a keyboard
    // that did not report its firmware gets it).
    void showNewFeaturesNotice();

    // The name field shows the selected zones' common name ("..." when they differ, empty without a selection) and
    // is enabled, with "selected" "true", exactly while a zone is selected.
    void refreshKeyZoneNameEdit();

    std::shared_ptr<PlenaraDirixMappingWidget> mappingPanel;
    std::shared_ptr<PlenaraDirixKeybedWidget> keybedPanel;
    std::shared_ptr<QWL::Bar> footerPanel;
    std::shared_ptr<QWL::Bar> footerSections[4];
    std::shared_ptr<QWL::Label> keyZoneNameLabel;
    std::shared_ptr<QWL::TextEdit> keyZoneNameEdit;
    std::shared_ptr<QWL::Button> insertKeyZoneButton;
    // The shown model as the keyboard's family; null for another family's model.
    PlenaraDirixModelBase* model;
    bool newFeaturesNoticeShown = false;
    // The model was connected when the picture was built: the first layout in a window shows the firmware notice.
    bool connectedAtCreation;

private:
    // The footer; the name field renames the selected zones with a committed text, the insert button adds a zone.
    void buildFooter();

    Model& m_shownModel;
};

} // namespace OV
