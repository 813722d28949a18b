/*
 * Works out a rectangle from its anchors, pivot and sizeDelta_ against the parent's rectangle, and
 * keeps the Transform's local position in step with it. Sizes are computed on demand by climbing
 * the parents. The anchored position is not stored: it is the local position minus the anchor
 * reference, which Sync remembers and follows. Const methods such as WorldCorners do not call
 * Sync, so they read the local position as it was last left.
 */
#include "engine/ui/RectTransform.h"

namespace engine {

// Looks at the direct parent alone; a parent without a RectTransform counts as no rectangle, even
// if one lies higher up.
RectTransform* RectTransform::ParentRect() const {
    Transform* parent = GetTransform().Parent();
    return parent ? parent->GetObject().GetComponent<RectTransform>() : nullptr;
}

glm::vec2 RectTransform::Size() const {
    const RectTransform* parent = ParentRect();
    glm::vec2 parentSize = parent ? parent->Size() : glm::vec2(0.0f);
    // Under a parent 200 wide, anchors from 0 to 1 and a sizeDelta_ of -20 give 180. Without a
    // parent rectangle the size is sizeDelta_.
    return parentSize * (anchorMax_ - anchorMin_) + sizeDelta_;
}

void RectTransform::SetSize(glm::vec2 size) {
    const RectTransform* parent = ParentRect();
    glm::vec2 parentSize = parent ? parent->Size() : glm::vec2(0.0f);
    sizeDelta_ = size - parentSize * (anchorMax_ - anchorMin_);
}

UiRect RectTransform::Rect() const {
    glm::vec2 size = Size();
    return {-pivot_ * size, size};
}

// The point, in the parent's local space, where the anchored position is zero. For a parent 200
// wide with pivot 0.5, anchors from 0.5 to 1 start at 0 and span 100, so a pivot of 0.5 gives 50.
glm::vec2 RectTransform::AnchorReference() const {
    const RectTransform* parent = ParentRect();
    if (parent == nullptr) return glm::vec2(0.0f);
    UiRect pr = parent->Rect();
    glm::vec2 boxMin = pr.min + pr.size * anchorMin_;
    glm::vec2 boxSize = pr.size * (anchorMax_ - anchorMin_);
    return boxMin + boxSize * pivot_;
}

void RectTransform::Sync() {
    Transform* parent = GetTransform().Parent();
    uint64_t parentSerial = parent ? parent->GetObject().Serial() : 0;
    glm::vec2 reference = AnchorReference();
    // Under the same parent the rectangle follows its reference: from 50 to 70, a local x of 60
    // becomes 80 and the anchored x stays 10. On first use or under a new parent the local
    // position is kept and the reference just noted.
    if (placed_ && parentSerial == lastParent_ && reference != lastReference_) {
        glm::vec3 p = GetTransform().LocalPosition();
        glm::vec2 moved = glm::vec2(p) + (reference - lastReference_);
        GetTransform().SetLocalPosition({moved, p.z});
    }
    placed_ = true;
    lastParent_ = parentSerial;
    lastReference_ = reference;
}

glm::vec2 RectTransform::AnchoredPosition() {
    Sync();
    return glm::vec2(GetTransform().LocalPosition()) - lastReference_;
}

void RectTransform::SetAnchoredPosition(glm::vec2 p) {
    Sync();
    float z = GetTransform().LocalPosition().z;
    GetTransform().SetLocalPosition({lastReference_ + p, z});
}

void RectTransform::SetAnchorMin(glm::vec2 v) {
    SetAnchors(v, anchorMax_);
}
void RectTransform::SetAnchorMax(glm::vec2 v) {
    SetAnchors(anchorMin_, v);
}

void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
    // Read against the old anchors and written back against the new, so the anchored position is
    // kept while the rectangle itself may move.
    glm::vec2 p = AnchoredPosition();
    anchorMin_ = min;
    anchorMax_ = max;
    SetAnchoredPosition(p);
}

void RectTransform::SetPivot(glm::vec2 v) {
    glm::vec2 p = AnchoredPosition();
    pivot_ = v;
    SetAnchoredPosition(p);
}

std::array<glm::vec2, 4> RectTransform::WorldCorners() const {
    UiRect r = Rect();
    const Transform& t = GetTransform();
    glm::mat4 m = t.LocalToWorldMatrix();
    auto world = [&](glm::vec2 local) { return glm::vec2(m * glm::vec4(local, 0.0f, 1.0f)); };
    return {world(r.min), world({r.min.x, r.Max().y}), world(r.Max()), world({r.Max().x, r.min.y})};
}

// Includes what Sync remembers, since its next result depends on that as well as on the shape.
void RectTransform::AppendLayoutInputs(UiFingerprint& out) const {
    // Gathered, so that a look compares them at once.
    const std::array<glm::vec2, 5> shape{anchorMin_, anchorMax_, pivot_, sizeDelta_,
                                         lastReference_};
    out.Add(shape);
    out.Add(lastParent_);
    out.Add(placed_);
}

bool RectTransform::ContainsWorldPoint(glm::vec2 p) const {
    glm::vec2 size = Size();
    // Needed because a quad shrunk to one point makes every cross product 0, and QuadContains
    // would then accept any point.
    if (size.x <= 0.0f || size.y <= 0.0f) return false;
    return QuadContains(WorldCorners(), p);
}

bool RectTransform::QuadContains(const std::array<glm::vec2, 4>& c, glm::vec2 p) {
    // Inside a convex quad: on the same side of every edge (either winding, edges included).
    bool anyNeg = false, anyPos = false;
    for (int i = 0; i < 4; ++i) {
        glm::vec2 a = c[static_cast<size_t>(i)];
        glm::vec2 b = c[static_cast<size_t>((i + 1) % 4)];
        // For the square (0,0), (0,10), (10,10), (10,0), the point (5,5) gives -50 at each edge
        // and is inside; (15,5) gives -150 at the first edge and 50 at the third, so it is
        // outside.
        float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        anyNeg = anyNeg || cross < 0.0f;
        anyPos = anyPos || cross > 0.0f;
    }
    return !(anyNeg && anyPos);
}

}  // namespace engine
