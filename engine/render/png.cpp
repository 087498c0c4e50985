/*
 * Converts between PNG files and tightly packed RGBA bytes through libpng's png_image calls,
 * turning its error message into the caller's text.
 */
#include "engine/render/png.h"

#include <fmt/core.h>

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace engine {

PixelImage::Rgba PixelImage::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    // In a picture 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92. Widening y first
    // keeps the product out of int range limits.
    const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

bool ReadPng(const std::string& fileName, PixelImage& out, std::string& why) {
    const std::filesystem::path file(fileName);
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, file.string().c_str())) {
        why = fmt::format("'{}' is not a readable PNG file: {}", file.string(), img.message);
        return false;
    }
    // Must come after the header is read, which sets the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it; libpng then converts whatever the file holds to RGBA.
    img.format = PNG_FORMAT_RGBA;
    out.width = int(img.width);
    out.height = int(img.height);
    // The picture is resized before decoding, so `out` is meaningful only when the function
    // returns true.
    out.rgba.assign(PNG_IMAGE_SIZE(img), 0);
    if (!png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr)) {
        why = fmt::format("'{}': {}", file.string(), img.message);
        png_image_free(&img);
        return false;
    }
    return true;
}

bool WritePng(const std::string& fileName, const PixelImage& image, std::string& why) {
    const std::filesystem::path file(fileName);
    // libpng is given no buffer length and reads width * height * 4 bytes, so the size must match
    // exactly.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != size_t(image.width) * image.height * 4) {
        why = "cannot write '" + file.string() + "': the picture is empty or its size is wrong";
        return false;
    }
    if (file.has_parent_path()) {
        std::error_code ec;
        // The error code keeps this from throwing; if the folder is still absent, the write below
        // fails and reports it.
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(image.width);
    img.height = png_uint_32(image.height);
    img.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&img, file.string().c_str(), 0, image.rgba.data(), 0, nullptr)) {
        why = "cannot write '" + file.string() + "': " + img.message;
        return false;
    }
    return true;
}

}  // namespace engine
