// Blending and scaling of a 2532 x 1250 picture, each beside pixman doing the same work on the same pixels.
// pixman works on premultiplied pixels; its inputs are the premultiplied form of ours.

#include "OV/UIA/Picture.h"
#include "OV/UIA/PictureCombiner.h"
#include "OV/UIA/PictureScale.h"

#include <benchmark/benchmark.h>

#include <pixman.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using OV::UIA::Picture;

constexpr int kWidth = 2532;
constexpr int kHeight = 1250;

// Straight pixels with every alpha and colour varying across the picture.
std::unique_ptr<Picture> makeSource() {
    // The channels follow from x and y alone, so repeated calls give identical pixels and the
    // library and pixman benchmarks start from the same picture.
    auto picture = std::make_unique<Picture>();
    picture->setSize(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // The mask wraps the sum at 256. As 7 is odd, 256 neighbouring pixels of a row take
            // every alpha from 0 to 255 once. At x = 10, y = 20 the sum is 130 and the pixel
            // becomes 0x820A141E.
            const std::uint32_t alpha = static_cast<std::uint32_t>(x * 7 + y * 3) & 0xFF;
            const std::uint32_t red = static_cast<std::uint32_t>(x) & 0xFF;
            const std::uint32_t green = static_cast<std::uint32_t>(y) & 0xFF;
            const std::uint32_t blue = static_cast<std::uint32_t>(x ^ y) & 0xFF;
            // Indexes the pixels as tightly packed rows, kWidth pixels apart.
            picture->pixels()[y * kWidth + x] = alpha << 24 | red << 16 | green << 8 | blue;
        }
    }
    picture->setKind(OV::UIA::kPictureTransparent);
    return picture;
}

std::unique_ptr<Picture> makeOpaque(int width, int height) {
    auto picture = std::make_unique<Picture>();
    picture->setSize(width, height);
    for (std::size_t i = 0; i < std::size_t(width) * std::size_t(height); ++i) {
        // The multiplication scatters the colours over neighbouring pixels; i = 1 gives
        // 0xFF9E3779. The product may leave bits above the low 24 after the shift, but the OR sets
        // the alpha byte to 255 regardless.
        picture->pixels()[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    }
    return picture;
}

std::vector<std::uint32_t> premultiplied(const Picture& picture) {
    std::vector<std::uint32_t> bits(std::size_t(picture.width()) * std::size_t(picture.height()));
    for (std::size_t i = 0; i < bits.size(); ++i) {
        const std::uint32_t p = picture.pixels()[i];
        const std::uint32_t a = p >> 24;
        // Adding 127 before dividing by 255 rounds to the nearest value: c = 200 at a = 128 gives
        // 25727 / 255 = 100. Alpha 255 returns c unchanged and alpha 0 gives 0.
        auto scale = [a](std::uint32_t c) { return (c * a + 127) / 255; };
        bits[i] = a << 24 | scale(p >> 16 & 0xFF) << 16 | scale(p >> 8 & 0xFF) << 8 | scale(p & 0xFF);
    }
    return bits;
}

// Owns one reference to a pixman image, but not the pixels: pixman reads and writes the caller's
// buffer in place, so that buffer must outlive this object.
struct PixmanImage {
    // The last argument is the row stride in bytes, hence four per pixel. The format matches the
    // 0xAARRGGBB words of Picture.
    PixmanImage(std::uint32_t* bits, int width, int height)
        : image(pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, bits, width * 4)) {}
    ~PixmanImage() { pixman_image_unref(image); }
    // A copy would release the same reference a second time.
    PixmanImage(const PixmanImage&) = delete;
    PixmanImage& operator=(const PixmanImage&) = delete;
    pixman_image_t* image;
};

// Takes the pixels of one iteration and reports throughput per pixel, which makes runs of
// different output sizes comparable.
void setPixelsProcessed(benchmark::State& state, std::int64_t pixels) {
    state.SetItemsProcessed(state.iterations() * pixels);
}

// --- blending ---

void BM_BlendPicture(benchmark::State& state) {
    const auto source = makeSource();
    auto destination = makeOpaque(kWidth, kHeight);
    // The destination is not reset between iterations, so a later pass blends over the result of
    // the one before.
    for (auto _ : state) {
        OV::UIA::blendPicture(*destination, 0, 0, *source, 0);
        // Makes the compiler treat the pixels as read from outside, so that it cannot drop the
        // stores.
        benchmark::ClobberMemory();
    }
    setPixelsProcessed(state, std::int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_BlendPicture)->Unit(benchmark::kMillisecond);

// Has the same inputs as BM_BlendPicture and differs only in the call, so the two times can be
// compared directly.
void BM_CopyPictureWithTransparency(benchmark::State& state) {
    const auto source = makeSource();
    auto destination = makeOpaque(kWidth, kHeight);
    for (auto _ : state) {
        OV::UIA::copyPicture(*destination, 0, 0, *source, 0);
        benchmark::ClobberMemory();
    }
    setPixelsProcessed(state, std::int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_CopyPictureWithTransparency)->Unit(benchmark::kMillisecond);

void BM_PixmanOver(benchmark::State& state) {
    std::vector<std::uint32_t> sourceBits = premultiplied(*makeSource());
    auto destinationPicture = makeOpaque(kWidth, kHeight);
    // Copied without conversion: at alpha 255 the straight and the premultiplied form of a pixel
    // are equal.
    std::vector<std::uint32_t> destinationBits(destinationPicture->pixels(),
                                               destinationPicture->pixels() + std::size_t(kWidth) * kHeight);
    // Declared after the vectors, so the images are released before the pixels they point into.
    PixmanImage source(sourceBits.data(), kWidth, kHeight);
    PixmanImage destination(destinationBits.data(), kWidth, kHeight);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, source.image, nullptr, destination.image, 0, 0, 0, 0, 0, 0, kWidth,
                                 kHeight);
        benchmark::ClobberMemory();
    }
    setPixelsProcessed(state, std::int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_PixmanOver)->Unit(benchmark::kMillisecond);

void BM_FillTranslucent(benchmark::State& state) {
    auto destination = makeOpaque(kWidth, kHeight);
    for (auto _ : state) {
        destination->fillRect(0, 0, kWidth, kHeight, 0x80336699);
        benchmark::ClobberMemory();
    }
    setPixelsProcessed(state, std::int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_FillTranslucent)->Unit(benchmark::kMillisecond);

void BM_PixmanFillOver(benchmark::State& state) {
    auto destinationPicture = makeOpaque(kWidth, kHeight);
    // Wraps the picture's own pixels, so pixman draws straight into destinationPicture, which has
    // to stay alive and keep its size meanwhile.
    PixmanImage destination(destinationPicture->pixels(), kWidth, kHeight);
    // pixman colours have 16 bits a channel, so a byte is repeated to widen it: 0x33 becomes
    // 0x3333 and alpha 0x80 becomes 0x8080. The colours are halved because the alpha is about one
    // half.
    const pixman_color_t colour{0x3333 / 2, 0x6666 / 2, 0x9999 / 2, 0x8080}; // premultiplied
    pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, destination.image, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(solid);
    setPixelsProcessed(state, std::int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_PixmanFillOver)->Unit(benchmark::kMillisecond);

// --- scaling: the argument is the factor in percent; the second says nearest (1) or linear (0) ---

int scaledSize(int size, std::int64_t percent) {
    // Adding 50 rounds halves up: 5 at 50 percent gives 300 / 100 = 3. The 64-bit percent widens
    // the product before the division.
    return static_cast<int>((size * percent + 50) / 100);
}

void BM_Scaled(benchmark::State& state) {
    const auto source = makeSource();
    const float factor = static_cast<float>(state.range(0)) / 100.0f;
    const bool nearest = state.range(1) != 0;
    std::int64_t pixels = 0;
    for (auto _ : state) {
        // The result is allocated and freed inside the loop, so this time includes both, unlike
        // BM_Resize.
        std::unique_ptr<Picture> result = source->scaled(factor, nearest);
        // scaled() chooses the output size itself, so the pixel count is taken from its result.
        pixels = std::int64_t(result->width()) * result->height();
        benchmark::DoNotOptimize(result->pixels());
    }
    setPixelsProcessed(state, pixels);
}

// The resize alone, into a destination made once, as pixman below.
void BM_Resize(benchmark::State& state) {
    const auto source = makeSource();
    const int width = scaledSize(kWidth, state.range(0));
    const int height = scaledSize(kHeight, state.range(0));
    const auto interpolation =
        state.range(1) != 0 ? OV::UIA::ResizeInterpolation::Nearest : OV::UIA::ResizeInterpolation::Linear;
    Picture destination;
    destination.setSize(width, height);
    for (auto _ : state) {
        // The ResizeWork is constructed anew in each iteration, so its setup is part of the
        // measured time.
        OV::UIA::ResizeWork(kWidth, kHeight, width, height, interpolation)
            .resize(source->pixels(), destination.pixels());
        benchmark::ClobberMemory();
    }
    setPixelsProcessed(state, std::int64_t(width) * height);
}

void BM_PixmanScale(benchmark::State& state) {
    std::vector<std::uint32_t> sourceBits = premultiplied(*makeSource());
    const int width = scaledSize(kWidth, state.range(0));
    const int height = scaledSize(kHeight, state.range(0));
    std::vector<std::uint32_t> destinationBits(std::size_t(width) * std::size_t(height));
    PixmanImage source(sourceBits.data(), kWidth, kHeight);
    PixmanImage destination(destinationBits.data(), width, height);
    pixman_transform_t transform;
    // The transform maps destination coordinates back to the source, so the factor is source over
    // destination: 50 percent gives 2532 / 1266 = 2. Using the rounded sizes makes the source span
    // the destination exactly.
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(double(kWidth) / width),
                                pixman_double_to_fixed(double(kHeight) / height));
    pixman_image_set_transform(source.image, &transform);
    pixman_image_set_filter(source.image, state.range(1) != 0 ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr,
                            0);
    // Samples beyond the border repeat the edge pixel; with pixman's default they would be
    // transparent, and bilinear filtering would fade the edges.
    pixman_image_set_repeat(source.image, PIXMAN_REPEAT_PAD);
    for (auto _ : state) {
        // SRC overwrites the destination instead of blending, and the extent is given in
        // destination pixels.
        pixman_image_composite32(PIXMAN_OP_SRC, source.image, nullptr, destination.image, 0, 0, 0, 0, 0, 0, width,
                                 height);
        benchmark::ClobberMemory();
    }
    setPixelsProcessed(state, std::int64_t(width) * height);
}

// Registers four runs, 50 and 150 percent for linear and then for nearest. The order inside Args
// must stay percent, nearest, because the benchmarks read them as range(0) and range(1).
void scaleArguments(benchmark::internal::Benchmark* benchmark) {
    for (const int nearest : {0, 1}) {
        for (const int percent : {50, 150}) {
            benchmark->Args({percent, nearest});
        }
    }
    benchmark->ArgNames({"percent", "nearest"})->Unit(benchmark::kMillisecond);
}

// Sharing one argument function keeps the three scaling benchmarks on the same cases, so their
// rows can be compared pair by pair.
BENCHMARK(BM_Scaled)->Apply(scaleArguments);
BENCHMARK(BM_Resize)->Apply(scaleArguments);
BENCHMARK(BM_PixmanScale)->Apply(scaleArguments);

} // namespace
