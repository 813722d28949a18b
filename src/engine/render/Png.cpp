/*
 * Encodes a top-to-bottom RGBA image as a PNG through stb_image_write, logging and returning false
 * on failure.
 */
#include <stb_image_write.h>

#include "engine/log/Log.h"
#include "engine/render/RenderBackend.h"

namespace engine {

bool WritePng(const PixelImage& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
        Log::Error("Cannot write \"{0}\": no image", path);
        return false;
    }
    // Works on a copy, so the caller's image keeps its alpha; every fourth byte from index 3 is
    // alpha.
    std::vector<uint8_t> opaque = image.rgba;
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    if (stbi_write_png(path.c_str(), image.width, image.height, 4, opaque.data(),
                       image.width * 4) == 0) {
        Log::Error("Cannot write \"{0}\"", path);
        return false;
    }
    return true;
}

}  // namespace engine
