/*
 * Keeps a picture's kind, frame layout and fixed borders, and stores them as one record in a
 * stream. Each setter assigns its value and then calls propertiesChanged, while readFrom calls it
 * once after the last field. readFrom and writeTo pass through the same fields in the same order
 * and widths, so a change to one needs the same change in the other.
 */
#include "OV/UIA/PictureProperties.h"

#include "OV/GP/Stream.h"

namespace OV::UIA {

namespace {

// readFrom consumes this number but does not act on it, so raising it alone changes nothing in how
// a record is read.
constexpr std::int32_t kRecordVersion = 1;

} // namespace

PictureProperties::~PictureProperties() = default;

void PictureProperties::setKind(std::uint8_t kind) {
    m_kind = kind;
    propertiesChanged();
}

void PictureProperties::setHorizontalFrames(bool horizontal) {
    m_frameLayout = horizontal ? 2 : kFramesStacked;
    propertiesChanged();
}

void PictureProperties::setFrameLayout(std::int32_t layout) {
    m_frameLayout = layout;
    propertiesChanged();
}

void PictureProperties::setFrameCount(std::int32_t count) {
    m_frameCount = static_cast<std::uint32_t>(count);
    propertiesChanged();
}

void PictureProperties::setVerticalFixed(bool fixed) {
    // Clearing keeps just the left-right flag, so the other axis is unaffected.
    m_fixedFlags = fixed ? (m_fixedFlags | kFixedTopBottom) : (m_fixedFlags & kFixedLeftRight);
    propertiesChanged();
}

void PictureProperties::setHorizontalFixed(bool fixed) {
    m_fixedFlags = fixed ? (m_fixedFlags | kFixedLeftRight) : (m_fixedFlags & kFixedTopBottom);
    propertiesChanged();
}

void PictureProperties::setFixedTop(std::int32_t pixels) {
    m_fixedTop = pixels;
    propertiesChanged();
}

void PictureProperties::setFixedBottom(std::int32_t pixels) {
    m_fixedBottom = pixels;
    propertiesChanged();
}

void PictureProperties::setFixedLeft(std::int32_t pixels) {
    m_fixedLeft = pixels;
    propertiesChanged();
}

void PictureProperties::setFixedRight(std::int32_t pixels) {
    m_fixedRight = pixels;
    propertiesChanged();
}

// Assigns the fields directly instead of through the setters, so propertiesChanged does not run on
// a half-read record.
bool PictureProperties::readFrom(GP::Stream& stream) {
    stream.readI32(); // the version: every version is read alike
    m_kind = stream.readU8();
    m_frameLayout = stream.readI32();
    m_frameCount = static_cast<std::uint32_t>(stream.readI32());
    m_fixedFlags = static_cast<std::uint32_t>(stream.readI32());
    m_fixedTop = stream.readI32();
    m_fixedBottom = stream.readI32();
    m_fixedLeft = stream.readI32();
    m_fixedRight = stream.readI32();
    propertiesChanged();
    return true;
}

bool PictureProperties::writeTo(GP::Stream& stream) {
    stream.writeI32(kRecordVersion);
    stream.writeU8(m_kind);
    stream.writeI32(m_frameLayout);
    stream.writeI32(static_cast<std::int32_t>(m_frameCount));
    stream.writeI32(static_cast<std::int32_t>(m_fixedFlags));
    stream.writeI32(m_fixedTop);
    stream.writeI32(m_fixedBottom);
    stream.writeI32(m_fixedLeft);
    stream.writeI32(m_fixedRight);
    return true;
}

// Does nothing at this level. It is called after the new values are in place.
void PictureProperties::propertiesChanged() {}

} // namespace OV::UIA
