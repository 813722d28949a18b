/*
 * Lays out, hit-tests and lists the drawing of UI trees, all through one depth-first Walk that
 * hands each object the alpha, raycast blocking and clip rectangle gathered on the way down. A
 * canvas layout ends by recording its inputs; until those change, raycasts answer from a target
 * list built once from that layout, and after a change they walk the tree again. UiSystem keeps
 * the registered canvases, picks and sorts the root ones, and settles layout before it builds draw
 * lists. Draw lists run bottom to top, raycasts the other way.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/ui/PanelGroup.h"

namespace engine {
namespace {

// Passed by value down the walk, so what a group or mask adds reaches its own subtree and never
// its siblings. `clip` means something only while `clipped` is true.
struct WalkState {
    float alpha = 1.0f;
    bool blocks = true;
    bool clipped = false;
    UiRect clip;
};

// Rectangles that don't meet give size zero, not a negative one: x spans 0..10 and 20..30 give min
// 20, max 10, size max(-10, 0) = 0.
UiRect Intersect(const UiRect& a, const UiRect& b) {
    glm::vec2 mn = glm::max(a.min, b.min);
    glm::vec2 mx = glm::min(a.Max(), b.Max());
    return {mn, glm::max(mx - mn, glm::vec2(0.0f))};
}

// The upright box around four corners, so a rotated mask clips to its box and not to its slanted
// outline.
UiRect Bounds(const std::array<glm::vec2, 4>& c) {
    glm::vec2 mn = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
    glm::vec2 mx = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
    return {mn, mx - mn};
}

// Depth first over the active subtree, each object with the state its ancestors give it.
template <typename Fn>
void Walk(Object& object, WalkState state, bool layout, Fn& fn) {
    if (!object.ActiveInHierarchy()) return;
    RectTransform* rect = object.GetComponent<RectTransform>();
    if (layout && rect) rect->Sync();
    // The walk runs every frame over the whole UI: the components are read in place, and copied
    // only where a layout controller, which may add or remove some, is called.
    bool controlled = false;
    for (const std::unique_ptr<Component>& c : object.Components()) {
        if (c->IsDestroyed()) continue;
        if (layout && ComponentCast<LayoutController>(c.get())) controlled = true;
        PanelGroup* g = ComponentCast<PanelGroup>(c.get());
        if (g == nullptr || !g->Enabled()) continue;
        // Nested groups multiply: 0.5 inside 0.5 gives 0.25, and one blocking flag turned off
        // holds for everything below. A group that ignores its parents starts afresh, so the same
        // inner group gives 0.5 and may block again.
        if (g->ignoreParentGroups) {
            state.alpha = g->alpha;
            state.blocks = g->blocksRaycasts;
        } else {
            state.alpha *= g->alpha;
            state.blocks = state.blocks && g->blocksRaycasts;
        }
    }
    // Controllers run before the children are visited, so an outer layout is set before the inner
    // ones are computed. Each is checked again just before its call, as an earlier one may have
    // changed it.
    if (controlled) {
        for (Component* c : object.GetComponents<Component>()) {
            auto* controller = ComponentCast<LayoutController>(c);
            if (controller && c->IsActiveAndEnabled()) controller->RebuildLayout();
        }
    }
    fn(object, state);
    // Applied after fn, so a mask clips its descendants but not its own graphic. Nested masks
    // intersect.
    RectMask* mask = object.GetComponent<RectMask>();
    if (mask && mask->Enabled() && rect) {
        UiRect r = Bounds(rect->WorldCorners());
        state.clip = state.clipped ? Intersect(state.clip, r) : r;
        state.clipped = true;
    }
    for (Transform* child : object.GetTransform().Children()) {
        Walk(child->GetObject(), state, layout, fn);
    }
}

// Looks at ancestors only, and disabled canvases there don't count. A canvas under an enabled one
// is left to the outer walk, which covers its subtree already.
bool IsRootCanvas(const Canvas& canvas) {
    for (Transform* t = canvas.GetTransform().Parent(); t != nullptr; t = t->Parent()) {
        for (Canvas* c : t->GetObject().GetComponents<Canvas>()) {
            if (c->Enabled()) return false;
        }
    }
    return true;
}

}  // namespace

// --- CanvasScaler

float CanvasScaler::ScaleFactorFor(glm::vec2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) return 1.0f;
    // Mixing the logarithms weighs the two ratios evenly: for a 1600x600 screen and an 800x600
    // reference, w = 1 and h = 0, so match 0 gives 2, match 1 gives 1 and match 0.5 gives about
    // 1.41. Screen sizes below one pixel count as one, which keeps the logarithm finite.
    float w = std::log2(std::max(screen.x, 1.0f) / referenceResolution.x);
    float h = std::log2(std::max(screen.y, 1.0f) / referenceResolution.y);
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(w + (h - w) * m);
}

// --- Canvas

void Canvas::Awake() {
    if (GetComponent<RectTransform>() == nullptr) GetObject().AddComponent<RectTransform>();
}

// Registering puts the canvas at the end of the list, so enabling it again moves it above others
// of equal sorting order.
void Canvas::OnEnable() {
    Runtime::Current().Service<UiSystem>().Register(this);
}

void Canvas::OnDisable() {
    if (auto* ui = Runtime::Current().FindService<UiSystem>()) ui->Unregister(this);
}

RectTransform& Canvas::Rect() {
    RectTransform* rect = GetComponent<RectTransform>();
    if (rect == nullptr) rect = &GetObject().AddComponent<RectTransform>();
    return *rect;
}

float Canvas::ScaleFactor() const {
    const CanvasScaler* scaler = GetComponent<CanvasScaler>();
    glm::vec2 screen = Runtime::Current().Service<UiSystem>().ScreenSize();
    float f = scaler && scaler->Enabled() ? scaler->ScaleFactorFor(screen) : 1.0f;
    // UpdateLayout divides by this, so zero and negative factors become 1.
    return f > 0.0f ? f : 1.0f;
}

void Canvas::UpdateLayout() {
    glm::vec2 screen = Runtime::Current().Service<UiSystem>().ScreenSize();
    float f = ScaleFactor();
    RectTransform& rect = Rect();
    Transform& t = GetTransform();
    t.SetLocalPosition({screen * 0.5f, 0.0f});
    t.SetLocalRotation(glm::quat(1, 0, 0, 0));
    t.SetLocalScale({f, f, 1.0f});
    rect.SetAnchors(glm::vec2(0.5f), glm::vec2(0.5f));
    rect.SetPivot(glm::vec2(0.5f));
    // The anchors coincide, so the size delta is the whole size: a 1600x1200 screen at factor 2
    // gives 800x600 canvas units.
    rect.SetSizeDelta(screen / f);
    // Set once more after the anchors, pivot and size, so that the centre is what finally stands.
    t.SetLocalPosition({screen * 0.5f, 0.0f});
    auto none = [](Object&, const WalkState&) {};
    Walk(GetObject(), WalkState{}, true, none);
    // Must follow the walk: recorded earlier, the changes layout itself makes could pass for new
    // ones at the next check.
    RememberLayout();
}

void Canvas::UpdateLayoutIfChanged() {
    if (!InputsUnchanged()) UpdateLayout();
}

bool Canvas::InputsUnchanged() {
    return inputs_.Unchanged(GetObject(), Runtime::Current().Service<UiSystem>().ScreenSize(),
                             ScaleFactor());
}

// Drops the old targets and leaves the new list to the first raycast, so a frame without one pays
// nothing for it.
void Canvas::RememberLayout() {
    targets_.clear();
    targetsBuilt_ = false;
    inputs_.Record(GetObject(), Runtime::Current().Service<UiSystem>().ScreenSize(), ScaleFactor());
}

const std::vector<Canvas::RaycastTarget>* Canvas::Targets() {
    if (!InputsUnchanged()) return nullptr;
    if (targetsBuilt_) return &targets_;
    // Built at the first raycast after a layout, from the same state the layout left.
    auto visit = [&](Object& o, const WalkState& s) {
        // Only this object is skipped. The walk still goes on to its children, where a group that
        // ignores its parents may block again.
        if (!s.blocks) return;
        bool target = false;
        for (const std::unique_ptr<Component>& c : o.Components()) {
            Graphic* g = c->IsDestroyed() ? nullptr : ComponentCast<Graphic>(c.get());
            target = target || (g && g->Enabled() && g->raycastTarget);
        }
        const RectTransform* rect = target ? o.GetComponent<RectTransform>() : nullptr;
        if (rect == nullptr) return;
        glm::vec2 size = rect->Size();
        if (size.x <= 0.0f || size.y <= 0.0f) return;
        targets_.push_back({&o, rect->WorldCorners(), s.clipped, s.clip});
    };
    Walk(GetObject(), WalkState{}, false, visit);
    targetsBuilt_ = true;
    return &targets_;
}

std::vector<Object*> Canvas::Raycast(glm::vec2 screen) {
    if (const std::vector<RaycastTarget>* targets = Targets()) {
        // Everything a hit reads stands as the last layout left it.
        std::vector<Object*> hits;
        // Targets were stored in drawing order, so reading them backwards gives the topmost first.
        for (auto it = targets->rbegin(); it != targets->rend(); ++it) {
            if (it->clipped && !it->clip.Contains(screen)) continue;
            if (RectTransform::QuadContains(it->corners, screen)) hits.push_back(it->object);
        }
        return hits;
    }
    return RaycastByWalk(screen);
}

std::vector<Object*> Canvas::RaycastByWalk(glm::vec2 screen) {
    std::vector<Object*> hits;
    auto visit = [&](Object& o, const WalkState& s) {
        if (!s.blocks || (s.clipped && !s.clip.Contains(screen))) return;
        for (const std::unique_ptr<Component>& c : o.Components()) {
            Graphic* g = c->IsDestroyed() ? nullptr : ComponentCast<Graphic>(c.get());
            if (g && g->Enabled() && g->raycastTarget && g->HitTest(screen)) {
                hits.push_back(&o);
                // One hit is enough: an object with several graphics is listed once.
                return;
            }
        }
    };
    Walk(GetObject(), WalkState{}, false, visit);
    std::reverse(hits.begin(), hits.end());
    return hits;
}

// With a valid target list this stops at the first hit; otherwise it gathers all hits by walking
// and takes the front one.
Object* Canvas::RaycastTop(glm::vec2 screen) {
    const std::vector<RaycastTarget>* targets = Targets();
    if (targets == nullptr) {
        std::vector<Object*> hits = RaycastByWalk(screen);
        return hits.empty() ? nullptr : hits.front();
    }
    for (auto it = targets->rbegin(); it != targets->rend(); ++it) {
        if (it->clipped && !it->clip.Contains(screen)) continue;
        if (RectTransform::QuadContains(it->corners, screen)) return it->object;
    }
    return nullptr;
}

void Canvas::BuildDrawList(CanvasDrawList& out) {
    out.canvas = Ref<Canvas>(this);
    out.sortingOrder = sortingOrder;
    // Clears the items but keeps the list itself, which the caller reuses from frame to frame.
    out.items.clear();
    auto visit = [&](Object& o, const WalkState& s) {
        UiDrawContext ctx{s.alpha, s.clipped, s.clip};
        for (Graphic* g : o.GetComponents<Graphic>()) {
            if (g->Enabled()) g->AppendDrawItems(ctx, out.items);
        }
    };
    Walk(GetObject(), WalkState{}, false, visit);
}

// --- UiSystem

void UiSystem::Register(Canvas* canvas) {
    // A canvas registered twice thus still stands in the list once, at its end.
    Unregister(canvas);
    canvases_.emplace_back(canvas);
}

void UiSystem::Unregister(Canvas* canvas) {
    // Also sweeps out references whose canvas is gone.
    std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c.Get() == canvas; });
}

std::vector<Canvas*> UiSystem::Canvases() const {
    std::vector<Canvas*> out;
    for (const auto& ref : canvases_) {
        Canvas* c = ref.Get();
        if (c && c->IsActiveAndEnabled() && IsRootCanvas(*c)) out.push_back(c);
    }
    // Stability keeps registration order on ties: A, B, C with orders 1, 0, 1 come out as B, A, C.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    return out;
}

void UiSystem::UpdateLayout() {
    for (Canvas* c : Canvases()) c->UpdateLayoutIfChanged();
}

std::vector<Object*> UiSystem::Raycast(glm::vec2 screen) {
    std::vector<Object*> hits;
    auto canvases = Canvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        auto h = (*it)->Raycast(screen);
        hits.insert(hits.end(), h.begin(), h.end());
    }
    return hits;
}

Object* UiSystem::RaycastTop(glm::vec2 screen) {
    auto canvases = Canvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        if (Object* hit = (*it)->RaycastTop(screen)) return hit;
    }
    return nullptr;
}

void UiSystem::LayOutForThisFrame() {
    const Clock& clock = runtime_.GetClock();
    // Only a layout made inside a frame is remembered. Outside one, each call checks the canvases
    // again.
    if (clock.inFrame && laidOutFrame_ == clock.frame) return;
    UpdateLayout();
    if (clock.inFrame) laidOutFrame_ = clock.frame;
}

const std::vector<CanvasDrawList>& UiSystem::BuildDrawLists() {
    LayOutForThisFrame();
    auto canvases = Canvases();
    // Entries are reused by position, so the returned lists hold only until the next call.
    drawLists_.resize(canvases.size());
    for (size_t i = 0; i < canvases.size(); ++i) canvases[i]->BuildDrawList(drawLists_[i]);
    return drawLists_;
}

// Starts at this rectangle with its ancestors as they stand, and doesn't record inputs as a canvas
// layout does.
void ForceRebuildLayoutImmediate(RectTransform& rect) {
    auto none = [](Object&, const WalkState&) {};
    Walk(rect.GetObject(), WalkState{}, true, none);
}

}  // namespace engine
