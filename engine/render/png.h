#pragma once
// PNG files to and from plain RGBA pixels (sprites, screenshots). Rows run top to bottom, four
// bytes per pixel, alpha not premultiplied.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, first row is the top of the picture

    // Colour of a pixel counted from the top-left corner; (0,0,0,0) outside the picture.
    struct Rgba {
        uint8_t r, g, b, a;
    };
    Rgba at(int x, int y) const;
};

// Both return false with `why` set (the file name and the problem) instead of throwing.
bool ReadPng(const std::string& file, PixelImage& out, std::string& why);
bool WritePng(const std::string& file, const PixelImage& image, std::string& why);

}  // namespace engine
