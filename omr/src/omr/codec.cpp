/*
 * Turns encoded bytes into an upright 8-bit gray matrix, and matrices back into JPEG or PNG bytes.
 * decode_image checks the byte limit, picks a decoder by the leading signature bytes and hands
 * back either pixels or a message for the user. Both decoders compare the header's dimensions with
 * the limits before they allocate pixels, so a small file that claims a huge picture is refused
 * early. JPEG failures travel by longjmp from the library's error hook to a setjmp in the running
 * function, while the PNG calls report theirs as return values.
 */
#include "omr/codec.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <libexif/exif-data.h>
#include <png.h>

namespace kelvora::omr {

namespace {

constexpr const char* not_an_image =
    "Dosya bir görüntü olarak okunamadı. PNG ya da JPEG bir görsel yükleyin.";
constexpr const char* too_large = "Görsel çok büyük. Daha küçük çözünürlükte bir görsel yükleyin.";

// manager has to stay the first member: libjpeg hands back a pointer to it, and jpeg_fail casts
// that pointer to the whole struct to reach jump.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, and its default handler ends the process. The
// jump lands in the setjmp of the decode or encode that is still running.
void jpeg_fail(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    std::longjmp(error->jump, 1);
}

// Drops the warnings and traces libjpeg would print to stderr. A warning does not stop the
// decoder, so a slightly damaged file can still yield pixels.
void jpeg_silent(j_common_ptr, int) {}

int exif_orientation(const unsigned char* data, unsigned length) {
    ExifData* exif = exif_data_new_from_data(data, length);
    if (exif == nullptr) return 1;
    int orientation = 1;
    if (ExifEntry* entry = exif_data_get_entry(exif, EXIF_TAG_ORIENTATION);
        entry != nullptr && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 &&
        entry->size >= 2) {
        // The tag uses the byte order of its own EXIF block: bytes 06 00 are 6 in little-endian
        // order, but read the other way they would be 1536 and fall back to 1.
        const int value = exif_get_short(entry->data, exif_data_get_byte_order(exif));
        if (value >= 1 && value <= 8) orientation = value;
    }
    exif_data_unref(exif);
    return orientation;
}

// Returns false when the decoder gave up; `out` then stays empty.
bool decode_jpeg(std::string_view bytes, const DecodeLimits& limits, DecodeResult& result) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpeg_fail;
    error.manager.emit_message = jpeg_silent;
    // Everything the decoder fills lives outside the jump's reach, so a failing
    // file leaks nothing.
    cv::Mat out;
    cv::Mat raw;
    int orientation = 1;
    bool oversize = false;
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        result.gray.release();
        result.error = not_an_image;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    // libjpeg discards APP1, where EXIF sits, unless saving is requested before the header is
    // read.
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    const std::uint64_t pixels = std::uint64_t{info.image_width} * info.image_height;
    if (info.image_width == 0 || info.image_height == 0 || pixels > limits.max_pixels ||
        info.image_width > static_cast<unsigned>(limits.max_side) ||
        info.image_height > static_cast<unsigned>(limits.max_side)) {
        // A flag rather than a return, so that this path also reaches jpeg_destroy_decompress
        // below.
        oversize = true;
    } else {
        for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next)
            if (marker->marker == JPEG_APP0 + 1 && marker->data_length > 6 &&
                std::memcmp(marker->data, "Exif\0\0", 6) == 0)
                orientation = exif_orientation(marker->data, marker->data_length);
        // libjpeg cannot convert CMYK or YCCK to gray, so these are fetched as four channels and
        // converted further down.
        if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
            info.out_color_space = JCS_CMYK;
        } else {
            info.out_color_space = JCS_GRAYSCALE;
        }
        const unsigned longer = std::max(info.image_width, info.image_height);
        // With prefer_side 1600, a photo 4000 pixels long gets denominator 2: 4000 / 2 = 2000
        // still reaches 1600, 4000 / 4 = 1000 does not.
        unsigned denominator = 1;
        if (limits.prefer_side > 0)
            while (denominator < 8 && longer / (denominator * 2) >= static_cast<unsigned>(limits.prefer_side))
                denominator *= 2;
        info.scale_num = 1;
        info.scale_denom = denominator;
        jpeg_start_decompress(&info);
        // The scaled size is known once jpeg_start_decompress has run, so the matrix is sized from
        // these values and not from image_width and image_height.
        const int width = static_cast<int>(info.output_width);
        const int height = static_cast<int>(info.output_height);
        const int channels = info.output_components;
        raw.create(height, width, channels == 4 ? CV_8UC4 : CV_8UC1);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = raw.ptr<unsigned char>(static_cast<int>(info.output_scanline));
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        if (channels == 4) {
            // Adobe writes inverted CMYK; darkness is what remains of the light.
            out.create(height, width, CV_8UC1);
            for (int y = 0; y < height; ++y) {
                const unsigned char* in = raw.ptr<unsigned char>(y);
                unsigned char* o = out.ptr<unsigned char>(y);
                for (int x = 0; x < width; ++x) {
                    const int c = in[4 * x], m = in[4 * x + 1], yel = in[4 * x + 2], k = in[4 * x + 3];
                    // The weights sum to 100. For c 200, m 100, yel 50 and k 128, lum is 12450 /
                    // 100 = 124 and the pixel 124 * 128 / 255 = 62.
                    const int lum = (c * 30 + m * 59 + yel * 11) / 100;
                    o[x] = static_cast<unsigned char>(lum * k / 255);
                }
            }
        } else {
            out = raw;
        }
    }
    jpeg_destroy_decompress(&info);
    if (oversize) {
        result.error = too_large;
        return false;
    }
    result.orientation = orientation;
    result.gray = apply_orientation(out, orientation);
    return true;
}

bool decode_png(std::string_view bytes, const DecodeLimits& limits, DecodeResult& result) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        result.error = not_an_image;
        return false;
    }
    // Widened before multiplying, since a 32-bit product can wrap: 65536 × 65536 would become 0
    // and pass the pixel limit.
    const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
    if (image.width == 0 || image.height == 0 || pixels > limits.max_pixels ||
        image.width > static_cast<unsigned>(limits.max_side) ||
        image.height > static_cast<unsigned>(limits.max_side)) {
        png_image_free(&image);
        result.error = too_large;
        return false;
    }
    image.format = PNG_FORMAT_GRAY;
    cv::Mat out(static_cast<int>(image.height), static_cast<int>(image.width), CV_8UC1);
    // Transparent parts are composed over white paper.
    png_color background{255, 255, 255};
    if (png_image_finish_read(&image, &background, out.data, static_cast<png_int_32>(out.step), nullptr) ==
        0) {
        png_image_free(&image);
        result.error = not_an_image;
        return false;
    }
    result.gray = out;
    return true;
}

}  // namespace

// Orientations 5 to 8 swap width and height. For 1 and for values out of range the result shares
// its pixels with the input, so writing to one changes the other.
cv::Mat apply_orientation(const cv::Mat& image, int orientation) {
    cv::Mat out;
    switch (orientation) {
        case 2:
            cv::flip(image, out, 1);
            break;
        case 3:
            cv::rotate(image, out, cv::ROTATE_180);
            break;
        case 4:
            cv::flip(image, out, 0);
            break;
        case 5:
            cv::transpose(image, out);
            break;
        case 6:
            cv::rotate(image, out, cv::ROTATE_90_CLOCKWISE);
            break;
        case 7:
            cv::transpose(image, out);
            cv::rotate(out, out, cv::ROTATE_180);
            break;
        case 8:
            cv::rotate(image, out, cv::ROTATE_90_COUNTERCLOCKWISE);
            break;
        default:
            out = image;
            break;
    }
    return out;
}

DecodeResult decode_image(std::string_view bytes, const DecodeLimits& limits) {
    DecodeResult result;
    if (bytes.size() > limits.max_bytes) {
        result.error = too_large;
        return result;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        result.format = "jpeg";
        decode_jpeg(bytes, limits, result);
    } else if (bytes.size() >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) {
        result.format = "png";
        decode_png(bytes, limits, result);
    } else {
        result.error = not_an_image;
    }
    if (result.gray.empty() && result.error.empty()) result.error = not_an_image;
    return result;
}

std::vector<unsigned char> encode_png(const cv::Mat& image) {
    // The writer is told row stride 0, meaning tightly packed rows, so a view into a larger matrix
    // is copied first.
    cv::Mat source = image.isContinuous() ? image : image.clone();
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(source.cols);
    png.height = static_cast<png_uint_32>(source.rows);
    png.format = source.channels() == 3 ? PNG_FORMAT_BGR : PNG_FORMAT_GRAY;
    png_alloc_size_t size = 0;
    // Without a buffer the writer just computes the size; the second call fills the buffer. A
    // failure in either gives an empty vector.
    if (png_image_write_to_memory(&png, nullptr, &size, 0, source.data, 0, nullptr) == 0) return {};
    std::vector<unsigned char> out(size);
    if (png_image_write_to_memory(&png, out.data(), &size, 0, source.data, 0, nullptr) == 0) return {};
    out.resize(size);
    return out;
}

std::vector<unsigned char> encode_jpeg(const cv::Mat& image, int quality) {
    jpeg_compress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpeg_fail;
    error.manager.emit_message = jpeg_silent;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    cv::Mat rgb;
    if (image.channels() == 3) {
        cv::Mat channels[3];
        cv::split(image, channels);
        // libjpeg is given RGB while the matrix holds BGR. Doing this before setjmp means a later
        // jump cannot skip the destructors of the channel matrices.
        std::swap(channels[0], channels[2]);
        cv::merge(channels, 3, rgb);
    } else {
        rgb = image.isContinuous() ? image : image.clone();
    }
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(rgb.cols);
    info.image_height = static_cast<JDIMENSION>(rgb.rows);
    info.input_components = rgb.channels();
    info.in_color_space = rgb.channels() == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // The defaults depend on in_color_space, and they would overwrite a quality set earlier, so
    // this order matters.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = rgb.ptr<unsigned char>(static_cast<int>(info.next_scanline));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // buffer and size get their final values in jpeg_finish_compress. libjpeg allocates the buffer
    // with malloc, hence the copy and std::free.
    std::vector<unsigned char> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

}  // namespace kelvora::omr
