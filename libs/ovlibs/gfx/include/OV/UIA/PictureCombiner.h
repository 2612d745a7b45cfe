#pragma once

// Drawing one picture into another: a frame at a point, a rectangle at a point, a region repeated over a rectangle,
// and a picture fitted into a rectangle in nine parts (corners unscaled, edges and centre repeated). A combiner
// applies one per-pixel rule; the free functions below build one on the stack for a single call.
//
// Positions are in the destination's drawing coordinates; source positions are source pixels located through the
// source's origin. Nothing is read outside the source or written outside the destination, whatever the caller
// passes.

#include "OV/UIA/Picture.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace OV::UIA {

namespace PictureCombinerFunctors {

// k = div255(As * Ad); colour = div255(S * k + D * (255 - k)); the destination's alpha stays. A source drawn onto
// fully transparent pixels leaves them unchanged.
struct BlendUsingAlpha {
    void operator()(std::uint32_t* destination, const std::uint32_t* source, std::size_t count,
                    const Picture& sourcePicture, const std::uint32_t* ruleData) const;
};

// An opaque source (kind 0) is copied, alpha included; a source with transparency is composited over the
// destination (the over rule of the fills).
struct CopySource {
    void operator()(std::uint32_t* destination, const std::uint32_t* source, std::size_t count,
                    const Picture& sourcePicture, const std::uint32_t* ruleData) const;
};

// Dyes the destination with the colour that ruleData points to, through the source's alpha:
// k = div255(As * Ac); colour = div255(C * k + D * (255 - k)); the destination's alpha stays.
struct DyeUsingAlphaMask {
    void operator()(std::uint32_t* destination, const std::uint32_t* source, std::size_t count,
                    const Picture& sourcePicture, const std::uint32_t* ruleData) const;
};

} // namespace PictureCombinerFunctors

template <class Rule> class PictureCombiner {
public:
    // Neither the destination nor the rule data is owned; ruleData is the dye colour for the dye rule.
    explicit PictureCombiner(Picture& destination, const std::uint32_t* ruleData = nullptr)
        : m_destination(destination), m_ruleData(ruleData) {}
    virtual ~PictureCombiner() = default;
    PictureCombiner(const PictureCombiner&) = delete;
    PictureCombiner& operator=(const PictureCombiner&) = delete;

    // The rectangle (x, y, x + w, y + h), normalised and limited to the destination's effective clip, receives the
    // source rectangle that starts at (sx, sy) (moved by what the clip cut off on the left and at the top).
    void combineAt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const Picture& source,
                   std::int32_t sx, std::int32_t sy);
    // Covers the rectangle with copies of the source region (sx, sy, sw, sh) laid from its top-left corner; a clip
    // keeps the tiling phase of the unclipped rectangle.
    void combineTiled(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const Picture& source,
                      std::int32_t sx, std::int32_t sy, std::int32_t sw, std::int32_t sh);
    // Fits a frame of the source into the rectangle by its fixed borders; without fixed borders the frame is drawn
    // once, unscaled, at the rectangle's corner. Every destination pixel is combined at most once.
    void combineNinePart(const PictureRect& destinationRect, const Picture& source, std::int32_t frameIndex,
                         const std::optional<PictureRect>& clip = std::nullopt);

private:
    Picture& m_destination;
    const std::uint32_t* m_ruleData;
};

using BlendCombiner = PictureCombiner<PictureCombinerFunctors::BlendUsingAlpha>;
using CopyCombiner = PictureCombiner<PictureCombinerFunctors::CopySource>;
using DyeCombiner = PictureCombiner<PictureCombinerFunctors::DyeUsingAlphaMask>;

extern template class PictureCombiner<PictureCombinerFunctors::BlendUsingAlpha>;
extern template class PictureCombiner<PictureCombinerFunctors::CopySource>;
extern template class PictureCombiner<PictureCombinerFunctors::DyeUsingAlphaMask>;

// A frame of the source (or the given source rectangle, moved to that frame) at (x, y). A frame index beyond the
// last frame, or a negative one, selects the last frame.
void blendPicture(Picture& destination, std::int32_t x, std::int32_t y, const Picture& source, std::int32_t frameIndex,
                  const std::optional<PictureRect>& sourceRect = std::nullopt);
void copyPicture(Picture& destination, std::int32_t x, std::int32_t y, const Picture& source, std::int32_t frameIndex,
                 const std::optional<PictureRect>& sourceRect = std::nullopt);
void copyPictureRect(Picture& destination, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                     const Picture& source, std::int32_t sx, std::int32_t sy);

// Nine-part fits of a frame into destinationRect, inside clip when one is given (else inside destinationRect).
void blendPictureStretched(Picture& destination, const PictureRect& destinationRect, const Picture& source,
                           std::int32_t frameIndex, const std::optional<PictureRect>& clip = std::nullopt);
void copyPictureStretched(Picture& destination, const PictureRect& destinationRect, const Picture& source,
                          std::int32_t frameIndex, const std::optional<PictureRect>& clip = std::nullopt);
void dyePictureStretched(Picture& destination, std::uint32_t dyeColour, const PictureRect& destinationRect,
                         const Picture& mask, std::int32_t frameIndex,
                         const std::optional<PictureRect>& clip = std::nullopt);

} // namespace OV::UIA
