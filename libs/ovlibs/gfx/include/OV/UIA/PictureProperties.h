#pragma once

// The description a picture carries: whether it has transparent pixels, how its frames are laid out and which
// borders stay fixed when it is fitted into a larger rectangle. The widget library sets it from style keys and
// stores it with a picture.

#include <cstdint>

namespace OV::GP {
class Stream;
}

namespace OV::UIA {

// Bits of PictureProperties::fixedFlags().
inline constexpr std::uint32_t kFixedTopBottom = 1; // fixedTop and fixedBottom are in force
inline constexpr std::uint32_t kFixedLeftRight = 2; // fixedLeft and fixedRight are in force

// frameLayout value of frames stacked vertically; any other value puts them side by side.
inline constexpr std::int32_t kFramesStacked = 1;

// Picture kinds.
inline constexpr std::uint8_t kPictureOpaque = 0;
inline constexpr std::uint8_t kPictureTransparent = 1;

class PictureProperties {
public:
    PictureProperties() = default;
    virtual ~PictureProperties();
    PictureProperties(const PictureProperties&) = default;
    PictureProperties& operator=(const PictureProperties&) = default;

    // Every setter stores its value and then calls propertiesChanged.
    virtual void setKind(std::uint8_t kind);
    // True: frames side by side (layout 2); false: stacked (layout 1).
    virtual void setHorizontalFrames(bool horizontal);
    virtual void setFrameLayout(std::int32_t layout);
    virtual void setFrameCount(std::int32_t count);
    // True sets bit 0; false keeps only bit 1.
    virtual void setVerticalFixed(bool fixed);
    // True sets bit 1; false keeps only bit 0.
    virtual void setHorizontalFixed(bool fixed);
    virtual void setFixedTop(std::int32_t pixels);
    virtual void setFixedBottom(std::int32_t pixels);
    virtual void setFixedLeft(std::int32_t pixels);
    virtual void setFixedRight(std::int32_t pixels);

    // The 33-byte record: version 1, kind, layout, count, flags and the four borders, each value in the stream's
    // byte order. Reading accepts any version, stores the fields directly, calls propertiesChanged once and does not
    // check the stream: missing bytes read as the stream gives them.
    virtual bool readFrom(GP::Stream& stream);
    virtual bool writeTo(GP::Stream& stream);

    // Called after every change of the description; does nothing here.
    virtual void propertiesChanged();

    std::uint8_t kind() const { return m_kind; }
    std::int32_t frameLayout() const { return m_frameLayout; }
    std::uint32_t frameCount() const { return m_frameCount; }
    std::uint32_t fixedFlags() const { return m_fixedFlags; }
    std::int32_t fixedTop() const { return m_fixedTop; }
    std::int32_t fixedBottom() const { return m_fixedBottom; }
    std::int32_t fixedLeft() const { return m_fixedLeft; }
    std::int32_t fixedRight() const { return m_fixedRight; }

    // Size of the serialised record.
    static constexpr std::uint32_t kRecordBytes = 33;

protected:
    std::uint8_t m_kind = kPictureOpaque;
    std::int32_t m_frameLayout = kFramesStacked;
    std::uint32_t m_frameCount = 0;
    std::uint32_t m_fixedFlags = 0;
    std::int32_t m_fixedTop = 0;
    std::int32_t m_fixedBottom = 0;
    std::int32_t m_fixedLeft = 0;
    std::int32_t m_fixedRight = 0;
};

} // namespace OV::UIA
