/*
 * Builds the inputs of the picture tests and reads their results back as plain vectors and 32-bit
 * pixels. The makers all start from the first makePicture, which sizes and fills a picture; the
 * others then overwrite its pixel buffer directly. Records travel from WriteStream through bytes()
 * into BytesStream, so a test can inspect or alter them in between. Failed preconditions are
 * reported with EXPECT, since helpers that return a value cannot use the ASSERT macros.
 */
#pragma once

// Helpers of the picture tests: pictures from pixel tables, streams over bytes, fixture files and a private
// scratch folder per test.

#include "OV/GP/MemoryStorage.h"
#include "OV/GP/MemoryStream.h"
#include "OV/GP/Stream.h"
#include "OV/TestSupport/TestPaths.h"
#include "OV/UIA/Picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace OV::UIA::Testing {

inline std::unique_ptr<Picture> makePicture(std::int32_t width, std::int32_t height, std::uint32_t colour = 0) {
    auto picture = std::make_unique<Picture>();
    EXPECT_TRUE(picture->setSize(width, height));
    picture->fill(colour);
    return picture;
}

// Rows top to bottom.
inline std::unique_ptr<Picture> makePicture(std::int32_t width, std::int32_t height,
                                            const std::vector<std::uint32_t>& pixels) {
    // The table must hold exactly width * height values, because the copy below takes its length
    // from the table and not from the picture.
    auto picture = makePicture(width, height);
    EXPECT_EQ(pixels.size(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::copy(pixels.begin(), pixels.end(), picture->pixels());
    return picture;
}

// Reads by buffer position, row by row from the top left, whatever origin or clip the picture has.
// The point must lie inside the picture.
inline std::uint32_t pixelAt(const Picture& picture, std::int32_t px, std::int32_t py) {
    return picture.pixels()[static_cast<std::size_t>(py) * static_cast<std::size_t>(picture.width()) +
                            static_cast<std::size_t>(px)];
}

inline std::vector<std::uint32_t> pixelsOf(const Picture& picture) {
    return {picture.pixels(),
            picture.pixels() + static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height())};
}

// Pixels that encode their own position, so that a misplaced copy shows.
inline std::unique_ptr<Picture> makeCoordinatePicture(std::int32_t width, std::int32_t height,
                                                      std::uint32_t alpha = 0xFF) {
    auto picture = makePicture(width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            // With the default alpha, (2, 3) becomes 0xFF002003. Coordinates must stay below 4096,
            // or x runs into the alpha and y into x.
            picture->pixels()[y * width + x] = (alpha << 24) | (std::uint32_t(x) << 12) | std::uint32_t(y);
        }
    }
    return picture;
}

inline std::unique_ptr<Picture> makeRandomPicture(std::int32_t width, std::int32_t height, std::uint32_t seed) {
    auto picture = makePicture(width, height);
    // The standard fixes the output sequence of mt19937, so a seed gives the same picture on each
    // platform.
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * static_cast<std::size_t>(height); ++i) {
        picture->pixels()[i] = static_cast<std::uint32_t>(random());
    }
    return picture;
}

// A read-only stream over a copy of the bytes.
class BytesStream {
public:
    explicit BytesStream(std::vector<std::uint8_t> bytes, std::int32_t byteOrder = GP::kNativeByteOrder)
        : m_bytes(std::move(bytes)), m_stream(&m_storage) {
        m_storage.open(m_bytes.data(), m_bytes.size());
        m_stream.setByteOrder(byteOrder);
    }
    GP::Stream& stream() { return m_stream; }
    GP::MemoryStorage& storage() { return m_storage; }

private:
    // Declaration order matters: the stream is given the address of the storage, so the storage is
    // built before it and destroyed after it. The storage is opened over this vector's memory.
    std::vector<std::uint8_t> m_bytes;
    GP::MemoryStorage m_storage;
    GP::Stream m_stream;
};

// A growing stream to write into; bytes() is what was written.
class WriteStream {
public:
    explicit WriteStream(std::int32_t byteOrder = GP::kNativeByteOrder) {
        m_stream.memoryStorage()->open(GP::kStorageWrite, 0, 2.0f);
        m_stream.setByteOrder(byteOrder);
    }
    GP::Stream& stream() { return m_stream; }
    std::vector<std::uint8_t> bytes() {
        // The write position serves as the length, so moving it back before calling bytes() would
        // shorten the result.
        const auto written = static_cast<std::size_t>(m_stream.memoryStorage()->position());
        const std::uint8_t* data = m_stream.memoryStorage()->data();
        return {data, data + written};
    }

private:
    GP::MemoryStream m_stream;
};

inline std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The path in the message tells which fixture is missing; the caller then gets an empty
    // vector.
    EXPECT_TRUE(in.good()) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> fixture(const std::string& name) {
    return readFile(std::filesystem::path(OV_TEST_DATA_DIR) / "pictures" / name);
}

// A private folder under $TMPDIR (or /tmp), removed with its contents.
class ScratchFolder {
public:
    ScratchFolder() {
        const char* base = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset. mkdtemp replaces the six X in place, so the string
        // needs its own writable buffer.
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/ovpicture-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
        }
        EXPECT_FALSE(m_path.empty());
    }
    ~ScratchFolder() {
        std::error_code ignored;
        // The error_code overload reports a failed removal through its argument, not by a
        // filesystem_error, which must not leave a destructor.
        std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would remove the same folder a second time, perhaps while the other object still uses
    // it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace OV::UIA::Testing
