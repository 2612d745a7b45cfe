// The anti-aliased stroke of the canvas at scales other than 1: a butt-capped line as wide as the scale,
// rasterised with 8-bit coverage and composed source-over into the back buffer.

#include "OV/QWL/BackgroundDrawingCanvas.h"

#include "OV/UIA/Picture.h"

#include <agg_conv_stroke.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>

namespace OV::QWL {

namespace {

using Blender = agg::comp_op_adaptor_rgba<agg::rgba8, agg::order_bgra>;
using PixelFormat = agg::pixfmt_custom_blend_rgba<Blender, agg::rendering_buffer>;
// Clipping in double precision: vertices far outside the picture never reach the fixed-point cells.
using Rasteriser = agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl>;

} // namespace

// Draws in the picture's buffer coordinates: the end points and the clip are both shifted by the
// picture's origin, and leaving the shift out of either would misplace the line against its clip.
void BackgroundDrawingCanvas::strokeLine(double x1, double y1, double x2, double y2, std::uint32_t colour) {
    UIA::Picture& picture = *m_backBuffer;
    // The top byte of the colour is its alpha, so a fully transparent colour ends here with
    // nothing drawn.
    if (picture.pixels() == nullptr || picture.width() <= 0 || picture.height() <= 0 || (colour >> 24) == 0)
        return;
    const UIA::PicturePoint translation = picture.origin();
    agg::path_storage path;
    path.move_to(x1 + translation.x, y1 + translation.y);
    path.line_to(x2 + translation.x, y2 + translation.y);
    agg::conv_stroke<agg::path_storage> stroke(path);
    stroke.width(m_scale);
    // Butt caps end the stroke exactly at its two points. A path of two points has no corner, so
    // the joins do not show.
    stroke.line_cap(agg::butt_cap);
    stroke.line_join(agg::round_join);
    stroke.inner_join(agg::inner_round);
    stroke.inner_miter_limit(1.01);

    // Rows are packed at four bytes a pixel: a picture 100 pixels wide has a stride of 400 bytes.
    agg::rendering_buffer buffer(reinterpret_cast<agg::int8u*>(picture.pixels()), unsigned(picture.width()),
                                 unsigned(picture.height()), picture.width() * 4);
    PixelFormat pixels(buffer, agg::comp_op_src_over);
    agg::renderer_base<PixelFormat> renderer(pixels);
    if (picture.clipActive()) {
        const UIA::PictureRect clip = picture.clip();
        if (clip.isEmpty())
            return;
        // The renderer's clip box includes its last pixel while the picture's clip ends before x1
        // and y1, hence the minus 1: a clip from 0 to 10 with origin 5 becomes 5 to 14.
        renderer.clip_box(clip.x0 + translation.x, clip.y0 + translation.y, clip.x1 + translation.x - 1,
                          clip.y1 + translation.y - 1);
    }
    Rasteriser rasteriser;
    // The rasteriser clips at geometric edges, so the inclusive maximum grows by 1 again; without
    // it the last column and row would lose their coverage.
    rasteriser.clip_box(renderer.xmin(), renderer.ymin(), renderer.xmax() + 1, renderer.ymax() + 1);
    rasteriser.filling_rule(agg::fill_non_zero);
    rasteriser.add_path(stroke);
    agg::scanline_u8 scanline;
    const agg::rgba8 ink((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF, colour >> 24);
    agg::render_scanlines_aa_solid(rasteriser, scanline, renderer, ink);
}

} // namespace OV::QWL
