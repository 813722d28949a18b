#pragma once
// What the UI asks the renderer to draw: per canvas, in drawing order, quads in screen pixels
// (origin bottom left, y up) with colours, an optional texture and an optional clip rectangle.
// Plain data, so a frame's list can be compared with the last one drawn.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/render/Color.h"
#include "engine/ui/RectTransform.h"

namespace engine {

struct GlyphPage;
class Canvas;

struct UiVertex {
    glm::vec2 position{0.0f};
    glm::vec2 uv{0.0f};
    glm::u8vec4 color{255};
    bool operator==(const UiVertex&) const = default;
};

struct UiDrawItem {
    // An image's sprite, drawn by name (sprites are vector shapes); empty for a plain quad.
    std::string sprite;
    // Sliced sprites are built at the quad's size, so corners and outlines keep their width:
    // `unitPixels` screen pixels to one unit of the sprite.
    bool sliced = false;
    float unitPixels = 0.0f;
    // Text: the 8-bit glyph atlas page the uvs point into (coverage in the red channel).
    std::shared_ptr<const GlyphPage> glyphs;
    // Four vertices a quad: bottom left, top left, top right, bottom right.
    std::vector<UiVertex> vertices;
    bool clipped = false;
    UiRect clip;  // screen pixels

    bool operator==(const UiDrawItem& o) const {
        return sprite == o.sprite && sliced == o.sliced &&
               (!sliced || unitPixels == o.unitPixels) && glyphs == o.glyphs &&
               vertices == o.vertices && clipped == o.clipped &&
               (!clipped || (clip.min == o.clip.min && clip.size == o.clip.size));
    }
};

struct CanvasDrawList {
    Ref<Canvas> canvas;
    int sortingOrder = 0;
    std::vector<UiDrawItem> items;
    bool operator==(const CanvasDrawList& o) const {
        return canvas == o.canvas && sortingOrder == o.sortingOrder && items == o.items;
    }
};

inline glm::u8vec4 ToBytes(const Color& c) {
    glm::vec4 v = glm::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f;
    return glm::u8vec4(v);
}

}  // namespace engine
