/*
 * Stores how a picture is divided into frames and which of its borders are fixed, and carries
 * these values to and from a stream. Each setter stores its value without checking it and then
 * calls propertiesChanged(). readFrom() and writeTo() have to name the fields in the same order
 * and widths, since the record has no field markers.
 */
#include "OV/UIA/PictureProperties.h"

#include "OV/GP/Stream.h"

namespace OV::UIA {

namespace {

constexpr std::int32_t kRecordVersion = 1;

} // namespace

PictureProperties::~PictureProperties() = default;

void PictureProperties::setKind(std::uint8_t kind) {
    kind_ = kind;
    propertiesChanged();
}

void PictureProperties::setHorizontalFrames(bool horizontal) {
    // Picture's frame size methods treat any value other than kFramesStacked as frames lying side
    // by side.
    frameLayout_ = horizontal ? 2 : kFramesStacked;
    propertiesChanged();
}

void PictureProperties::setFrameLayout(std::int32_t layout) {
    frameLayout_ = layout;
    propertiesChanged();
}

void PictureProperties::setFrameCount(std::int32_t count) {
    // The count is kept unsigned, so -1 becomes 4294967295 and the frame size works out as 0.
    frameCount_ = static_cast<std::uint32_t>(count);
    propertiesChanged();
}

void PictureProperties::setVerticalFixed(bool fixed) {
    // Switching off keeps only the left/right flag, so any other bit is cleared along with the
    // top/bottom one.
    fixedFlags_ = fixed ? (fixedFlags_ | kFixedTopBottom) : (fixedFlags_ & kFixedLeftRight);
    propertiesChanged();
}

void PictureProperties::setHorizontalFixed(bool fixed) {
    fixedFlags_ = fixed ? (fixedFlags_ | kFixedLeftRight) : (fixedFlags_ & kFixedTopBottom);
    propertiesChanged();
}

void PictureProperties::setFixedTop(std::int32_t pixels) {
    fixedTop_ = pixels;
    propertiesChanged();
}

void PictureProperties::setFixedBottom(std::int32_t pixels) {
    fixedBottom_ = pixels;
    propertiesChanged();
}

void PictureProperties::setFixedLeft(std::int32_t pixels) {
    fixedLeft_ = pixels;
    propertiesChanged();
}

void PictureProperties::setFixedRight(std::int32_t pixels) {
    fixedRight_ = pixels;
    propertiesChanged();
}

bool PictureProperties::readFrom(GP::Stream& stream) {
    stream.readI32(); // the version: every version is read alike
    kind_ = stream.readU8();
    frameLayout_ = stream.readI32();
    frameCount_ = static_cast<std::uint32_t>(stream.readI32());
    fixedFlags_ = static_cast<std::uint32_t>(stream.readI32());
    fixedTop_ = stream.readI32();
    fixedBottom_ = stream.readI32();
    fixedLeft_ = stream.readI32();
    fixedRight_ = stream.readI32();
    // Called once after the last field, not through the setters, so the hook never sees a
    // half-read record.
    propertiesChanged();
    return true;
}

bool PictureProperties::writeTo(GP::Stream& stream) {
    // Read back and dropped by readFrom(), so a new number alone does not make the reader treat a
    // record differently.
    stream.writeI32(kRecordVersion);
    stream.writeU8(kind_);
    stream.writeI32(frameLayout_);
    stream.writeI32(static_cast<std::int32_t>(frameCount_));
    stream.writeI32(static_cast<std::int32_t>(fixedFlags_));
    stream.writeI32(fixedTop_);
    stream.writeI32(fixedBottom_);
    stream.writeI32(fixedLeft_);
    stream.writeI32(fixedRight_);
    return true;
}

// Does nothing here; it is the common point that every change passes through.
void PictureProperties::propertiesChanged() {}

} // namespace OV::UIA
