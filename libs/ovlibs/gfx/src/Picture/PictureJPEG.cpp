// JPEG reading through libjpeg, with colour management through Little-CMS for embedded ICC profiles. libjpeg's
// fatal errors jump back to the loader; each function that calls into libjpeg arms the jump itself and holds no
// object with a destructor.

#include "OV/UIA/PictureFile.h"

#include "OV/GP/Storage.h"
#include "OV/GP/Stream.h"
#include "OV/UIA/Picture.h"

#include "JpegIccProfile.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <lcms2.h>

namespace OV::UIA {

namespace {

constexpr std::size_t kSourceBlockBytes = 512;

// libjpeg passes only a pointer to base, which jumpOnError casts back to the whole structure, so
// base must stay the first member.
struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// The callbacks cast info->src back to this type, so base must come first here too. The storage is
// borrowed, not owned.
struct JpegSource {
    jpeg_source_mgr base;
    GP::IStorage* storage;
    JOCTET buffer[kSourceBlockBytes];
};

// libjpeg requires that its error_exit handler does not return. The jump goes to the setjmp armed
// last, and the function that armed it must still be running.
[[noreturn]] void jumpOnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// Nothing is shown or logged.
void discardMessage(j_common_ptr /*info*/) {}

// Nothing to prepare: the session starts with a zeroed byte count, so the first read goes straight
// to fillInputBuffer.
void initSource(j_decompress_ptr /*info*/) {}

// Bytes read ahead into the buffer are not given back, so the storage may stand beyond the end of
// the JPEG data after a load.
void termSource(j_decompress_ptr /*info*/) {}

// An exhausted stream reports that no data is available, so that a truncated file ends the load.
boolean fillInputBuffer(j_decompress_ptr info) {
    auto* source = reinterpret_cast<JpegSource*>(info->src);
    const std::size_t got = source->storage->read(source->buffer, kSourceBlockBytes);
    // FALSE suspends libjpeg instead of raising an error. The header, start and scanline calls
    // then return something other than success, and each caller turns that into a failed load.
    if (got == 0) {
        return FALSE;
    }
    source->base.next_input_byte = source->buffer;
    source->base.bytes_in_buffer = got;
    return TRUE;
}

// Skips within the buffer if it can, otherwise seeks over the remainder. With 200 bytes buffered,
// a skip of 700 empties the buffer and seeks 500 forward, and the next read refills it.
void skipInputData(j_decompress_ptr info, long count) {
    if (count <= 0) {
        return;
    }
    auto* source = reinterpret_cast<JpegSource*>(info->src);
    const auto bytes = static_cast<std::size_t>(count);
    if (bytes <= source->base.bytes_in_buffer) {
        source->base.next_input_byte += bytes;
        source->base.bytes_in_buffer -= bytes;
        return;
    }
    const std::size_t rest = bytes - source->base.bytes_in_buffer;
    source->base.bytes_in_buffer = 0;
    source->storage->seek(static_cast<std::int64_t>(rest), GP::kSeekFromCurrent);
}

// The decompression structure with its error handler and source; destroyed on every path.
class JpegSession {
public:
    explicit JpegSession(GP::IStorage* storage) {
        std::memset(&m_info, 0, sizeof m_info);
        // The error handler must be in place before jpeg_create_decompress, which already reports
        // a library mismatch through it.
        m_info.err = jpeg_std_error(&m_errors.base);
        m_errors.base.error_exit = jumpOnError;
        m_errors.base.output_message = discardMessage;
        std::memset(&m_source.base, 0, sizeof m_source.base);
        m_source.storage = storage;
        m_source.base.init_source = initSource;
        m_source.base.fill_input_buffer = fillInputBuffer;
        m_source.base.skip_input_data = skipInputData;
        m_source.base.resync_to_restart = jpeg_resync_to_restart;
        m_source.base.term_source = termSource;
    }
    ~JpegSession() {
        // If creation itself jumped out, markCreated was not reached and there is nothing for
        // libjpeg to destroy.
        if (m_created) {
            jpeg_destroy_decompress(&m_info);
        }
    }
    JpegSession(const JpegSession&) = delete;
    JpegSession& operator=(const JpegSession&) = delete;

    jpeg_decompress_struct& info() { return m_info; }
    std::jmp_buf& jump() { return m_errors.jump; }
    void markCreated() { m_created = true; }
    jpeg_source_mgr* source() { return &m_source.base; }

private:
    jpeg_decompress_struct m_info;
    JpegErrors m_errors;
    JpegSource m_source;
    bool m_created = false;
};

// Creates the decompression structure (for the version of the installed library) and reads the header.
bool readHeader(JpegSession& session) {
    if (setjmp(session.jump())) {
        return false;
    }
    jpeg_create_decompress(&session.info());
    session.markCreated();
    // Creating the structure clears its fields apart from the error handler, so the source can
    // only be attached afterwards.
    session.info().src = session.source();
    // ICC profiles travel in APP2 markers. They must be requested before the header is read, or
    // marker_list would not hold them for loadJPEG; the limit of 0xFFFF keeps each marker whole.
    jpeg_save_markers(&session.info(), JPEG_APP0 + 2, 0xFFFF);
    return jpeg_read_header(&session.info(), TRUE) == JPEG_HEADER_OK;
}

bool startDecompression(JpegSession& session) {
    if (setjmp(session.jump())) {
        return false;
    }
    // jpeg_read_header fills in the default decoding options, so these settings only last when
    // made between it and jpeg_start_decompress.
    session.info().do_fancy_upsampling = FALSE;
    session.info().do_block_smoothing = FALSE;
    return jpeg_start_decompress(&session.info()) == TRUE;
}

// Decodes one row at a time into rowBuffer and converts it straight into its place in pixels.
// rowBuffer must hold output_width samples for each channel, and pixels the full output_width by
// output_height.
bool readScanlines(JpegSession& session, cmsHTRANSFORM transform, JSAMPLE* rowBuffer, std::uint32_t* pixels) {
    if (setjmp(session.jump())) {
        return false;
    }
    jpeg_decompress_struct& info = session.info();
    while (info.output_scanline < info.output_height) {
        const std::size_t line = info.output_scanline;
        JSAMPROW row = rowBuffer;
        // No row is delivered when the data runs out. The rows converted so far stay in the
        // picture, but the load fails.
        if (jpeg_read_scanlines(&info, &row, 1) != 1) {
            return false;
        }
        cmsDoTransform(transform, rowBuffer, pixels + line * info.output_width, info.output_width);
    }
    jpeg_finish_decompress(&info);
    return true;
}

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct TransformDeleter {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;
using Transform = std::unique_ptr<void, TransformDeleter>;

// Pairs the colour space requested from libjpeg with its lcms description. signature is what an
// embedded profile must declare, and managed says whether such a profile is looked for at all.
struct InputFormat {
    J_COLOR_SPACE output = JCS_UNKNOWN;
    cmsUInt32Number colourSpace = 0; // lcms pixel type
    cmsColorSpaceSignature signature{};
    bool managed = false;
};

// libjpeg itself turns YCbCr into RGB and YCCK into CMYK, so lcms has just three sample layouts to
// read. Other colour spaces are refused.
bool chooseFormat(const jpeg_decompress_struct& info, InputFormat& format) {
    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        format = {JCS_GRAYSCALE, PT_GRAY, cmsSigGrayData, false};
        return true;
    case JCS_RGB:
        format = {JCS_RGB, PT_RGB, cmsSigRgbData, true};
        return true;
    case JCS_YCbCr:
        format = {JCS_RGB, PT_RGB, cmsSigRgbData, false};
        return true;
    case JCS_CMYK:
    case JCS_YCCK:
        format = {JCS_CMYK, PT_CMYK, cmsSigCmykData, true};
        return true;
    default:
        return false;
    }
}

} // namespace

// Reads the header, settles the format and the transform, then sizes the picture and decodes into
// it. A failure before setSize leaves the picture untouched; a later one leaves it resized and
// perhaps partly filled.
bool loadJPEG(Picture& picture, GP::Stream& stream, bool detectTransparency) {
    GP::IStorage* storage = stream.storage();
    if (storage == nullptr) {
        return false;
    }
    JpegSession session(storage);
    if (!readHeader(session)) {
        return false;
    }
    jpeg_decompress_struct& info = session.info();
    InputFormat format;
    if (!chooseFormat(info, format)) {
        return false;
    }
    info.out_color_space = format.output;
    const auto channels = static_cast<cmsUInt32Number>(info.num_components);
    // Files with an Adobe marker store CMYK inverted, 255 meaning no ink. The flavour bit makes
    // lcms reverse the samples as it reads them.
    const bool inverted = format.colourSpace == PT_CMYK && info.saw_Adobe_marker;
    const cmsUInt32Number inputType =
        COLORSPACE_SH(format.colourSpace) | CHANNELS_SH(channels) | BYTES_SH(1) | (inverted ? FLAVOR_SH(1) : 0);

    Profile embedded;
    Profile standard;
    if (format.managed) {
        const std::vector<std::uint8_t> bytes = assembleIccProfile(info.marker_list);
        if (!bytes.empty()) {
            embedded.reset(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
            // A profile that cannot be opened, or that describes another colour space than the
            // samples, fails the load; there is no fallback to the unmanaged path.
            if (!embedded || cmsGetColorSpace(embedded.get()) != format.signature) {
                return false;
            }
            standard.reset(cmsCreate_sRGBProfile());
            if (!standard) {
                return false;
            }
        }
    }
    // Without a profile the null transform only repacks the samples into BGRA order and converts
    // no colours, so it needs no profile handles.
    Transform transform(
        embedded
            ? cmsCreateTransform(embedded.get(), inputType, standard.get(), TYPE_BGRA_8, INTENT_PERCEPTUAL, 0)
            : cmsCreateTransform(nullptr, inputType, nullptr, TYPE_BGRA_8, INTENT_PERCEPTUAL, cmsFLAGS_NULLTRANSFORM));
    if (!transform) {
        return false;
    }

    // The picture's size is checked before the library allocates anything for the image.
    const std::uint64_t pixelBytes = std::uint64_t{info.image_width} * info.image_height * 4;
    // The product needs 64 bits: 40000 by 30000 pixels take 4,800,000,000 bytes, more than 32 bits
    // can hold.
    if (pixelBytes > kMaxPictureBytes - kPictureHeaderBytes) {
        return false;
    }
    if (!startDecompression(session)) {
        return false;
    }
    // The row buffer and the transform's input type are both built from channels, so a different
    // component count would overrun the one and misread the other.
    if (static_cast<cmsUInt32Number>(info.output_components) != channels) {
        return false;
    }
    if (!picture.setSize(static_cast<std::int32_t>(info.output_width), static_cast<std::int32_t>(info.output_height),
                         true)) {
        return false;
    }
    // The transform does not write the alpha byte: opaque white keeps it at 255.
    std::memset(picture.pixels(), 0xFF, std::size_t{info.output_width} * info.output_height * 4);
    std::vector<JSAMPLE> row(std::size_t{channels} * info.output_width);
    if (!readScanlines(session, transform.get(), row.data(), picture.pixels())) {
        return false;
    }
    // JPEG carries no alpha, so the answer is known without scanning the pixels.
    if (detectTransparency) {
        picture.setKind(kPictureOpaque);
    }
    return true;
}

} // namespace OV::UIA
