/*
 * Builds a frame from the enabled cameras and renderers, compares it with the one drawn last, and
 * sends the back end the whole picture, a rectangle of it or nothing. Draw fills current_ through
 * BuildFrame and, unless it skips an equal frame, swaps it with last_, so both keep their storage.
 * FindDamageWith walks the two frames pass by pass, then the overlay, and gathers one rectangle
 * around the items that differ. The invalid_ flag overrules the comparison until the draw that
 * honours it ends.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

// False only when the item's mesh, as placed, lies wholly outside the view widened by the
// margin (in clip units). Corners behind a perspective camera leave the item in.
bool InView(const DrawItem& item, const glm::mat4& viewProjection, glm::vec2 margin) {
    glm::vec2 lo;
    glm::vec2 hi;
    if (!NdcExtent(item.mesh->VertexBounds(), viewProjection * item.model, lo, hi)) return true;
    // An item counts as seen when its extent touches the widened box on both axes: with a margin
    // of 0.01, one that ends at x = -1.005 stays and one that ends at -1.02 goes.
    const glm::vec2 edge = glm::vec2(1.0f) + margin;
    return hi.x >= -edge.x && lo.x <= edge.x && hi.y >= -edge.y && lo.y <= edge.y;
}

// Adds to `damage` the rectangles of the items of `before` and of `after` that are left out of
// a common subsequence of the two lists: a pixel outside all of them is covered by the same
// items in the same order in both, so it comes out the same.
template <typename RectOf>
void AddDifference(const std::vector<const DrawItem*>& before,
                   const std::vector<const DrawItem*>& after, RectOf rectOf, ClipRect& damage) {
    size_t head = 0;
    while (head < before.size() && head < after.size() && *before[head] == *after[head]) ++head;
    // The common tail stops at head, so an item is not matched twice: from [A] to [A, A] the head
    // takes the one pair, and the second A is left over as new.
    size_t endBefore = before.size();
    size_t endAfter = after.size();
    while (endBefore > head && endAfter > head && *before[endBefore - 1] == *after[endAfter - 1]) {
        --endBefore;
        --endAfter;
    }
    // Between the common ends: each later item is matched with the next equal earlier one a
    // short way ahead, so an item that appears, goes or changes costs its own rectangle only.
    constexpr size_t kLookAhead = 32;
    // b moves forward and never back, so the matched pairs keep their order in both lists. From
    // [A, B, C, D] to [A, C, X, D], A and D are the common ends, C is found one past B, and the
    // rectangles of B and X are added.
    size_t b = head;
    for (size_t a = head; a < endAfter; ++a) {
        size_t found = endBefore;
        for (size_t k = b; k < endBefore && k < b + kLookAhead; ++k) {
            if (*before[k] == *after[a]) {
                found = k;
                break;
            }
        }
        // An equal item further ahead than kLookAhead counts as not found. The rectangle added for
        // it makes the damage larger but still right, and the search stays short on long lists.
        if (found == endBefore) {
            damage = damage.United(rectOf(*after[a]));
            continue;
        }
        for (; b < found; ++b) damage = damage.United(rectOf(*before[b]));
        b = found + 1;
    }
    for (; b < endBefore; ++b) damage = damage.United(rectOf(*before[b]));
}

void PassItems(const DrawFrame& frame, const CameraPass& pass, std::vector<const DrawItem*>& out) {
    out.clear();
    for (uint32_t index : pass.order) {
        if (index < frame.items.size()) out.push_back(&frame.items[index]);
    }
}

// FindDamage, over item lists kept by the caller.
bool FindDamageWith(const DrawFrame& before, const DrawFrame& after, ClipRect& damage,
                    std::vector<const DrawItem*>& was, std::vector<const DrawItem*>& is) {
    // Reset here and grown pass by pass; on a false return it holds what was gathered so far and
    // is of no use to the caller.
    damage = {};
    if (before.width != after.width || before.height != after.height ||
        before.joinDraws != after.joinDraws || before.cameras.size() != after.cameras.size()) {
        return false;
    }
    const int w = after.width;
    const int h = after.height;
    // For 800 x 600 the limit is 240000 pixels. It is held against the one rectangle around all
    // changes, so two small changes in opposite corners can exceed it.
    const long long limit =
        static_cast<long long>(RenderSystem::kMaxPartShare * double(w) * double(h));
    for (size_t p = 0; p < after.cameras.size(); ++p) {
        const CameraPass& old = before.cameras[p];
        const CameraPass& now = after.cameras[p];
        if (old.viewProjection != now.viewProjection || old.clear != now.clear ||
            (now.clear && old.background != now.background)) {
            return false;
        }
        PassItems(before, old, was);
        PassItems(after, now, is);
        AddDifference(
            was, is,
            [&](const DrawItem& item) { return ScreenRect(item, now.viewProjection, w, h); },
            damage);
        if (damage.Area() > limit) return false;
    }
    const glm::mat4 screen = glm::ortho(0.0f, float(w), 0.0f, float(h), -1.0f, 1.0f);
    was.clear();
    is.clear();
    for (const DrawItem& item : before.overlay) was.push_back(&item);
    for (const DrawItem& item : after.overlay) is.push_back(&item);
    AddDifference(
        was, is, [&](const DrawItem& item) { return ScreenRect(item, screen, w, h); }, damage);
    return damage.Area() <= limit;
}

}  // namespace

bool RenderSystem::FindDamage(const DrawFrame& before, const DrawFrame& after, ClipRect& damage) {
    std::vector<const DrawItem*> was;
    std::vector<const DrawItem*> is;
    return FindDamageWith(before, after, damage, was, is);
}

RenderSystem::RenderSystem(Runtime& runtime) : RuntimeService(runtime) {}

void RenderSystem::SetBackend(std::shared_ptr<RenderBackend> backend) {
    backend_ = std::move(backend);
    // A new back end holds nothing of last_, so the next frame must go to it whole even if it is
    // equal.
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

// Though const, this writes keys_, indices_ and sorted_, so calls on one system must not overlap.
void RenderSystem::BuildFrame(DrawFrame& out) const {
    out.Clear();
    out.width = Screen::Width();
    out.height = Screen::Height();
    out.joinDraws = joinDraws_;
    // Clip space is 2 units across, so n pixels are 2n / width: at 800 pixels wide the 4-pixel
    // margin is 0.01. The floor of 1 keeps a window of no size from dividing by zero.
    const glm::vec2 margin = glm::vec2(2.0f * kCullMarginPixels) /
                             glm::max(glm::vec2(float(out.width), float(out.height)), 1.0f);

    std::vector<Camera*> cameras = runtime_.FindObjectsOfType<Camera>();
    std::erase_if(cameras, [](Camera* c) { return !c->Enabled(); });
    // The most pixels a unit spans under any camera; a perspective one leaves it unknown.
    float pixelsPerUnit = 0.0f;
    for (const Camera* camera : cameras) {
        if (!camera->orthographic) {
            pixelsPerUnit = 0.0f;
            break;
        }
        // orthographicSize is half the height seen: 720 pixels at size 5 give 720 / 10 = 72 pixels
        // per unit.
        pixelsPerUnit =
            std::max(pixelsPerUnit, float(out.height) /
                                        std::max(2.0f * std::abs(camera->orthographicSize), 1e-6f));
    }

    DrawItem item;
    for (Renderer* r : runtime_.FindObjectsOfType<Renderer>()) {
        if (!r->Enabled()) continue;
        if (r->CollectDraw(item, pixelsPerUnit)) out.items.push_back(std::move(item));
        item = DrawItem{};
    }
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
            if (it.objectLayer < 0 || it.objectLayer > 31 ||
                (camera->cullingMask & (1u << it.objectLayer)) == 0) {
                continue;
            }
            if (!InView(it, pass.viewProjection, margin)) continue;
            // Depth is taken at the centre of the mesh's bounds, as placed in the world.
            glm::vec4 centre = it.model * glm::vec4(it.mesh->bounds.Center(), 1.0f);
            // Culling reads VertexBounds, but the sort reads bounds: code that moves a mesh's
            // positions has to call RecalculateBounds for the depth to follow.
            float depth = (view * centre).z;
            keys.push_back({it.sortingLayer, it.sortingOrder, depth});
            indices.push_back(i);
        }
        SortDrawOrder(keys, sorted);
        pass.order.resize(sorted.size());
        // sorted holds positions in keys, not in out.items: with item 1 culled, indices is {0, 2,
        // 3}, and a sorted of {2, 0, 1} gives the order {3, 0, 2}.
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
    ClipRect damage;
    bool inPart = drawInPart_ && hasLast_ && !invalid_ && backend_ && backend_->KeepsLastFrame() &&
                  FindDamageWith(last_, current_, damage, damageWas_, damageIs_);
    if (inPart && damage.Empty()) {
        // What changed lands on no pixel.
        ++skipped_;
        // last_ has to follow even though no pixel did, so that the next change is measured from
        // this state.
        std::swap(current_, last_);
        return;
    }
    if (backend_) {
        if (inPart) {
            backend_->RenderPart(current_, damage);
            ++partFrames_;
            lastDamage_ = damage;
        } else {
            backend_->Render(current_);
        }
        backend_->Present();
    }
    ++rasterised_;
    std::swap(current_, last_);
    hasLast_ = true;
    invalid_ = false;
}

}  // namespace engine
