/*
 * Creates the bars and labels that the inspector's panels are assembled from, and answers which
 * group a message type belongs to, so that panels and menus apply the same type rules.
 */
#include "InspectorBuilders.h"

#include "OV/QHL2/Assignment.h"
#include "OV/QWL/Label.h"

namespace OV {

namespace Inspector {

std::shared_ptr<QWL::Label> makeLabel(const std::string& text, const char* styleName) {
    auto label = std::make_shared<QWL::Label>();
    label->initLabel(text, styleName);
    return label;
}

std::shared_ptr<QWL::Bar> makeBar(int32_t direction, Sizing sizing) {
    auto bar = std::make_shared<QWL::Bar>();
    bar->initBar(direction, nullptr);
    // Sizing::None leaves the bar as initBar() set it up, and the caller then settles its size,
    // for example with a flex index.
    switch (sizing) {
    case Sizing::Length:
        bar->setLengthFromChildren();
        break;
    case Sizing::Breadth:
        bar->setBreadthFromChildren();
        break;
    case Sizing::Size:
        bar->setSizeFromChildren();
        break;
    case Sizing::None:
        break;
    }
    return bar;
}

// The range test relies on the MCU types having consecutive values.
bool isMcuType(int32_t type) {
    return type >= QHL2::MsgMcuButton && type <= QHL2::MsgMcuWheel;
}
bool isTransportType(int32_t type) {
    return type >= QHL2::MsgStart && type <= QHL2::MsgStop;
}
bool isNumberedType(int32_t type) {
    return type == QHL2::MsgNote || type == QHL2::MsgPolyPressure || type == QHL2::MsgControlChange;
}
bool isWideType(int32_t type) {
    return type == QHL2::MsgPitchBend || type == QHL2::MsgSongPosition;
}

} // namespace Inspector

} // namespace OV
