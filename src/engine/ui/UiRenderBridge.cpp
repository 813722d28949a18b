/*
 * Converts each canvas's draw list into renderer overlay items, reusing earlier results where the
 * input is equal. The constructor registers a callback with the renderer; when called, it has the
 * UI service build its lists and passes them to AppendOverlay. That method compares them with a
 * cache kept per list position and sends only changed entries through Convert. Convert yields
 * exactly one item per UI item, even when there is nothing to draw, because the cache pairs the
 * two by index.
 */
#include "engine/ui/UiRenderBridge.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "engine/text/Font.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace {

// The unit square from (0, 0) to (1, 1), placed over a quad by the item's matrix.
std::shared_ptr<const Mesh> UnitQuad() {
    static const std::shared_ptr<const Mesh> quad = [] {
        auto m = std::make_shared<Mesh>();
        m->positions = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
        m->uvs = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        m->indices = {0, 1, 2, 0, 2, 3};
        m->RecalculateBounds();
        return m;
    }();
    return quad;
}

Color ToColor(glm::u8vec4 c) {
    return Color(glm::vec4(c) / 255.0f);
}

// Maps the box of the given size centred on the origin onto the quad (axes may be turned).
glm::mat4 PlaceOver(glm::vec2 origin, glm::vec2 xAxis, glm::vec2 yAxis) {
    // A local point (x, y) lands at origin + x * xAxis + y * yAxis, so the origin is a corner for
    // the unit quad and the centre for sprites.
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(xAxis, 0.0f, 0.0f);
    m[1] = glm::vec4(yAxis, 0.0f, 0.0f);
    m[3] = glm::vec4(origin, 0.0f, 1.0f);
    return m;
}

ClipRect ToClipRect(const UiRect& r) {
    // Whole pixels that the rectangle touches.
    int x0 = static_cast<int>(std::floor(r.min.x));
    int y0 = static_cast<int>(std::floor(r.min.y));
    int x1 = static_cast<int>(std::ceil(r.Max().x));
    int y1 = static_cast<int>(std::ceil(r.Max().y));
    // Rounding outwards keeps partly covered pixels: x from 10.2 to 20.5 gives x0 = 10, x1 = 21
    // and a width of 11. An inverted rectangle gets size 0, not a negative one.
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

}  // namespace

UiRenderBridge::UiRenderBridge(Runtime& runtime) : RuntimeService(runtime) {
    overlayId_ =
        runtime_.Service<RenderSystem>().AddOverlaySource([this](std::vector<DrawItem>& out) {
            if (auto* ui = runtime_.FindService<UiSystem>())
                AppendOverlay(ui->BuildDrawLists(), out);
        });
}

UiRenderBridge::~UiRenderBridge() {
    // The callback captures this object, so it must be gone before the object is. The renderer may
    // already have ended, hence the lookup that can yield null.
    if (auto* render = runtime_.FindService<RenderSystem>())
        render->RemoveOverlaySource(overlayId_);
}

void UiRenderBridge::AppendOverlay(const std::vector<CanvasDrawList>& lists,
                                   std::vector<DrawItem>& out) {
    cache_.resize(lists.size());
    for (size_t c = 0; c < lists.size(); ++c) {
        const CanvasDrawList& list = lists[c];
        CanvasCache& cached = cache_[c];
        if (!(cached.list == list)) {
            std::vector<DrawItem> items;
            items.reserve(list.items.size());
            // Reuse goes by index within the same canvas: an item inserted at the front shifts the
            // others, and those that no longer equal their slot are converted again.
            bool sameCanvas = cached.list.canvas == list.canvas;
            for (size_t i = 0; i < list.items.size(); ++i) {
                const UiDrawItem& item = list.items[i];
                // An item that stayed as it was keeps its mesh, which keeps the frame equal.
                if (sameCanvas && i < cached.list.items.size() && cached.list.items[i] == item) {
                    items.push_back(cached.items[i]);
                } else {
                    items.push_back(Convert(item));
                }
            }
            // Replaced only after the loop, which still reads the old items and list.
            cached.items = std::move(items);
            cached.list = list;
        }
        out.insert(out.end(), cached.items.begin(), cached.items.end());
    }
}

DrawItem UiRenderBridge::Convert(const UiDrawItem& item) const {
    DrawItem out;
    out.clip = item.clipped;
    if (item.clipped) out.clipRect = ToClipRect(item.clip);
    const std::vector<UiVertex>& v = item.vertices;
    if (v.size() < 4) return out;

    if (item.glyphs) {
        auto mesh = std::make_shared<Mesh>();
        // Eight vertices make two quads and twelve indices; vertices beyond a multiple of four are
        // dropped.
        size_t quads = v.size() / 4;
        mesh->positions.reserve(quads * 4);
        mesh->uvs.reserve(quads * 4);
        mesh->colors.reserve(quads * 4);
        mesh->indices.reserve(quads * 6);
        for (size_t q = 0; q < quads; ++q) {
            auto base = static_cast<uint32_t>(q * 4);
            for (size_t k = 0; k < 4; ++k) {
                const UiVertex& vx = v[q * 4 + k];
                mesh->positions.emplace_back(vx.position, 0.0f);
                mesh->uvs.push_back(vx.uv);
                mesh->colors.push_back(ToColor(vx.color));
            }
            mesh->indices.insert(mesh->indices.end(),
                                 {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        mesh->RecalculateBounds();
        out.mesh = std::move(mesh);
        out.texture = item.glyphs;
        return out;
    }

    out.color = ToColor(v[0].color);
    // Nothing to see: skip the draw, not the item.
    if (v[0].color.w == 0) return out;
    glm::vec2 bl = v[0].position, tl = v[1].position, br = v[3].position;
    glm::vec2 xEdge = br - bl, yEdge = tl - bl;
    glm::vec2 centre = (bl + v[2].position) * 0.5f;
    std::shared_ptr<const Sprite> sprite =
        item.sprite.empty() ? nullptr : SpriteLibrary::Get(item.sprite);
    if (!sprite) {
        out.mesh = UnitQuad();
        out.model = PlaceOver(bl, xEdge, yEdge);
        return out;
    }
    float width = glm::length(xEdge), height = glm::length(yEdge);
    // The sliced branch divides by both lengths.
    if (width <= 0.0f || height <= 0.0f) return out;
    if (item.sliced && item.unitPixels > 0.0f) {
        // With 100 pixels a unit, a 200 x 100 rectangle asks for a 2 x 1 mesh, and each axis is
        // 100 pixels long, so the mesh is scaled evenly.
        glm::vec2 units = glm::vec2(width, height) / item.unitPixels;
        out.mesh = sprite->MeshAt(units);
        out.model =
            PlaceOver(centre, xEdge / width * item.unitPixels, yEdge / height * item.unitPixels);
        return out;
    }
    // Here the sprite stretches to fit: 2 units across 300 pixels gives an x axis of 150 pixels a
    // unit, whatever the y axis gets.
    glm::vec2 native = sprite->Size();
    out.mesh = sprite->MeshAcross(std::max(width, height));
    out.model = PlaceOver(centre, xEdge / native.x, yEdge / native.y);
    return out;
}

}  // namespace engine
