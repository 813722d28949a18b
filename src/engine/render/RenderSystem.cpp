/*
 * Builds a DrawFrame from the runtime's enabled renderers and cameras, and rasterises it only when
 * it differs from the last one drawn or a redraw was requested. Items are collected once into a
 * shared list; each camera pass stores only indices into it, culled by layer and view, then
 * sorted. Overlay sources append last. The frame is built in current_ and swapped into last_ after
 * drawing, so last_ is the reference for the next comparison; changing the back end or the overlay
 * sources raises invalid_ to bypass it.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <limits>

#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

// False only when the item's mesh, as placed, lies wholly outside the view widened by the
// margin (in clip units). Corners behind a perspective camera leave the item in.
bool InView(const DrawItem& item, const glm::mat4& viewProjection, glm::vec2 margin) {
    const Bounds& b = item.mesh->VertexBounds();
    const glm::mat4 mvp = viewProjection * item.model;
    glm::vec2 lo(std::numeric_limits<float>::max());
    glm::vec2 hi(std::numeric_limits<float>::lowest());
    for (int c = 0; c < 8; ++c) {
        glm::vec4 corner((c & 1) ? b.max.x : b.min.x, (c & 2) ? b.max.y : b.min.y,
                         (c & 4) ? b.max.z : b.min.z, 1.0f);
        glm::vec4 clip = mvp * corner;
        // Dividing by a zero or negative w would mirror or blow up the corner and make the box
        // meaningless, so one such corner keeps the item.
        if (!(clip.w > 0.0f)) return true;
        glm::vec2 ndc = glm::vec2(clip) / clip.w;
        lo = glm::min(lo, ndc);
        hi = glm::max(hi, ndc);
    }
    const glm::vec2 edge = glm::vec2(1.0f) + margin;
    return hi.x >= -edge.x && lo.x <= edge.x && hi.y >= -edge.y && lo.y <= edge.y;
}

}  // namespace

RenderSystem::RenderSystem(Runtime& runtime) : RuntimeService(runtime) {}

void RenderSystem::SetBackend(std::shared_ptr<RenderBackend> backend) {
    backend_ = std::move(backend);
    invalid_ = true;
}

int RenderSystem::AddOverlaySource(OverlaySource source) {
    int id = nextOverlayId_++;
    overlays_.push_back({id, std::move(source)});
    invalid_ = true;
    return id;
}

void RenderSystem::RemoveOverlaySource(int id) {
    std::erase_if(overlays_, [id](const Overlay& o) { return o.id == id; });
    invalid_ = true;
}

void RenderSystem::BuildFrame(DrawFrame& out) const {
    out.Clear();
    out.width = Screen::Width();
    out.height = Screen::Height();
    out.joinDraws = joinDraws_;
    // Clip units span 2 across the frame, so at 800 pixels wide the margin is 2 * 4 / 800 = 0.01;
    // the floor of 1 avoids dividing by zero for an empty frame.
    const glm::vec2 margin = glm::vec2(2.0f * kCullMarginPixels) /
                             glm::max(glm::vec2(float(out.width), float(out.height)), 1.0f);

    DrawItem item;
    for (Renderer* r : runtime_.FindObjectsOfType<Renderer>()) {
        if (!r->Enabled()) continue;
        if (r->CollectDraw(item)) out.items.push_back(std::move(item));
        // The item was moved from or perhaps partly filled, so the next renderer starts from
        // defaults.
        item = DrawItem{};
    }

    std::vector<Camera*> cameras = runtime_.FindObjectsOfType<Camera>();
    std::erase_if(cameras, [](Camera* c) { return !c->Enabled(); });
    // Stable, so cameras of equal depth keep the order they were found in.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });

    std::vector<SortKey>& keys = keys_;
    std::vector<uint32_t>& indices = indices_;
    std::vector<uint32_t>& sorted = sorted_;
    for (const Camera* camera : cameras) {
        CameraPass& pass = out.cameras.emplace_back();
        pass.viewProjection = camera->ViewProjectionMatrix();
        pass.clear = camera->clearFlags == CameraClearFlags::SolidColor;
        pass.background = camera->backgroundColor;

        glm::mat4 view = camera->WorldToCameraMatrix();
        keys.clear();
        indices.clear();
        for (uint32_t i = 0; i < out.items.size(); ++i) {
            const DrawItem& it = out.items[i];
            // The range test must come first: shifting 1u by a negative amount or by 32 and more
            // is undefined.
            if (it.objectLayer < 0 || it.objectLayer > 31 ||
                (camera->cullingMask & (1u << it.objectLayer)) == 0) {
                continue;
            }
            if (!InView(it, pass.viewProjection, margin)) continue;
            // Depth is taken at the centre of the mesh's bounds, as placed in the world.
            glm::vec4 centre = it.model * glm::vec4(it.mesh->bounds.Center(), 1.0f);
            float depth = (view * centre).z;
            keys.push_back({it.sortingLayer, it.sortingOrder, depth});
            indices.push_back(i);
        }
        SortDrawOrder(keys, sorted);
        pass.order.resize(sorted.size());
        // sorted indexes keys, not items: with item 0 culled, indices is {1, 2}, and a sorted of
        // {1, 0} becomes the order {2, 1}.
        for (size_t k = 0; k < sorted.size(); ++k) pass.order[k] = indices[sorted[k]];
    }

    for (const Overlay& o : overlays_) o.source(out.overlay);
    for (DrawItem& it : out.overlay) it.Stamp();
}

double RenderSystem::SecondsUntilWork() const {
    return changedLastFrame_ || invalid_ ? 0.0 : std::numeric_limits<double>::infinity();
}

void RenderSystem::Draw() {
    BuildFrame(current_);
    if (hasLast_ && !invalid_ && current_ == last_) {
        ++skipped_;
        changedLastFrame_ = false;
        return;
    }
    changedLastFrame_ = true;
    if (backend_) {
        backend_->Render(current_);
        backend_->Present();
    }
    ++rasterised_;
    // Swaps instead of copying; the older frame left in current_ is cleared by the next
    // BuildFrame.
    std::swap(current_, last_);
    hasLast_ = true;
    invalid_ = false;
}

}  // namespace engine
