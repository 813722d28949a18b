/*
 * Works out where box and circle colliders lie in the world's XY plane, tests them against points
 * and each other, and turns changes in overlap into enter and exit calls. Shapes are computed from
 * the transform on each test, so a moved object needs no update call. Enabling a collider
 * registers it with the service. Each check then gathers the live colliders, tests the pairs and
 * compares the result with the contacts stored by the check before.
 */
#include "engine/physics2d/Collider2D.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Touching shapes do not overlap: pieces side by side on the grid must not trigger each other.
constexpr float kOverlapSlop = 1e-5f;

glm::vec2 Xy(const glm::vec3& v) {
    return {v.x, v.y};
}

// Two boxes are apart exactly when their projections separate along one of their four side
// directions. ra and rb are the half-widths of those projections, so the axes must have unit
// length. Two upright unit boxes with centres 1 apart give 1 >= 0.5 + 0.5 - slop, and so do not
// overlap.
bool BoxBox(const glm::vec2 ca, const glm::vec2 axA[2], glm::vec2 ha, const glm::vec2 cb,
            const glm::vec2 axB[2], glm::vec2 hb) {
    glm::vec2 d = cb - ca;
    const glm::vec2* axes[4] = {&axA[0], &axA[1], &axB[0], &axB[1]};
    for (const glm::vec2* axis : axes) {
        float ra =
            ha.x * std::abs(glm::dot(axA[0], *axis)) + ha.y * std::abs(glm::dot(axA[1], *axis));
        float rb =
            hb.x * std::abs(glm::dot(axB[0], *axis)) + hb.y * std::abs(glm::dot(axB[1], *axis));
        if (std::abs(glm::dot(d, *axis)) >= ra + rb - kOverlapSlop) return false;
    }
    return true;
}

}  // namespace

bool ShapesOverlap(const Collider2D& a, const Collider2D& b) {
    Collider2D::WorldShape sa = a.Shape();
    Collider2D::WorldShape sb = b.Shape();
    if (sa.circle && sb.circle) {
        return glm::length(sb.center - sa.center) < sa.radius + sb.radius - kOverlapSlop;
    }
    if (!sa.circle && !sb.circle) {
        glm::vec2 axA[2] = {sa.axisX, sa.axisY};
        glm::vec2 axB[2] = {sb.axisX, sb.axisY};
        return BoxBox(sa.center, axA, sa.half, sb.center, axB, sb.half);
    }
    // For a mixed pair the circle's centre is moved into the box's frame and clamped to the box,
    // which gives the nearest point. With half extents (1, 1), a centre at (3, 0) and radius 1.5,
    // the nearest point is (1, 0) at distance 2, so there is no overlap. A centre inside the box
    // has distance 0.
    const auto& box = sa.circle ? sb : sa;
    const auto& circle = sa.circle ? sa : sb;
    glm::vec2 d = circle.center - box.center;
    glm::vec2 local{glm::dot(d, box.axisX), glm::dot(d, box.axisY)};
    glm::vec2 nearest = glm::clamp(local, -box.half, box.half);
    return glm::length(local - nearest) < circle.radius - kOverlapSlop;
}

bool Collider2D::Overlaps(const Collider2D& other) const {
    return ShapesOverlap(*this, other);
}

float Collider2D::Depth() const {
    return GetTransform().TransformPoint(glm::vec3(offset, 0.0f)).z;
}

void Collider2D::OnEnable() {
    Runtime::Current().Service<Physics2D>().Register(this);
}

void Collider2D::OnDisable() {
    // Unlike enabling, this accepts that the service may be absent.
    if (auto* physics = Runtime::Current().FindService<Physics2D>()) physics->Unregister(this);
}

// --- Box

Collider2D::WorldShape BoxCollider2D::Shape() const {
    const Transform& t = GetTransform();
    // The transformed unit vectors carry both rotation and scale: direction gives the box's axes,
    // length its stretch. Dropping z leaves the box as seen along the z axis.
    glm::vec2 ex = Xy(t.TransformVector({1, 0, 0}));
    glm::vec2 ey = Xy(t.TransformVector({0, 1, 0}));
    float lx = glm::length(ex), ly = glm::length(ey);
    WorldShape s{};
    s.circle = false;
    s.center = Xy(t.TransformPoint(glm::vec3(offset, 0.0f)));
    // An axis scaled to nothing cannot be normalised, so a fixed unit axis stands in. The half
    // extent along it is then 0.
    s.axisX = lx > 0.0f ? ex / lx : glm::vec2(1, 0);
    s.axisY = ly > 0.0f ? ey / ly : glm::vec2(0, 1);
    // Size (2, 1) on an object scaled by 3 gives half extents (3, 1.5). The absolute value makes a
    // negative size act like a positive one.
    s.half = glm::abs(size) * 0.5f * glm::vec2(lx, ly);
    return s;
}

bool BoxCollider2D::OverlapPoint(glm::vec2 world) const {
    WorldShape s = Shape();
    glm::vec2 d = world - s.center;
    return std::abs(glm::dot(d, s.axisX)) <= s.half.x && std::abs(glm::dot(d, s.axisY)) <= s.half.y;
}

// --- Circle

Collider2D::WorldShape CircleCollider2D::Shape() const {
    const Transform& t = GetTransform();
    glm::vec3 scale = glm::abs(t.LossyScale());
    WorldShape s{};
    s.circle = true;
    s.center = Xy(t.TransformPoint(glm::vec3(offset, 0.0f)));
    // A circle stays a circle under uneven scale and takes the larger factor: radius 0.5 with
    // scale (2, 3) becomes 1.5.
    s.radius = std::abs(radius) * std::max(scale.x, scale.y);
    return s;
}

bool CircleCollider2D::OverlapPoint(glm::vec2 world) const {
    WorldShape s = Shape();
    return glm::length(world - s.center) <= s.radius;
}

// --- Physics2D

void Physics2D::Register(Collider2D* collider) {
    // Removing first prevents a double entry, which would pair a collider with itself. It also
    // moves the collider to the end, the order used for equal depths.
    Unregister(collider);
    colliders_.emplace_back(collider);
}

void Physics2D::Unregister(Collider2D* collider) {
    // Entries whose collider is gone are swept out here too.
    std::erase_if(colliders_, [&](const Ref<Collider2D>& c) { return !c || c.Get() == collider; });
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(glm::vec2 world) const {
    std::vector<Collider2D*> hits;
    for (const auto& ref : colliders_) {
        Collider2D* c = ref.Get();
        if (c == nullptr || !c->IsActiveAndEnabled()) continue;
        if (c->OverlapPoint(world)) hits.push_back(c);
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Collider2D* a, const Collider2D* b) {
        return a->Depth() < b->Depth();
    });
    return hits;
}

Collider2D* Physics2D::OverlapPoint(glm::vec2 world) const {
    auto hits = OverlapPointAll(world);
    return hits.empty() ? nullptr : hits.front();
}

void Physics2D::Input() {
    CheckTriggers();
}

void Physics2D::Notify(Collider2D& self, Collider2D& other, bool enter) {
    Ref<Collider2D> otherAlive(&other);
    for (TriggerHandler2D* h : self.GetObject().GetComponents<TriggerHandler2D>()) {
        // Handlers are not components by type, so the cast crosses over to ask for the enabled
        // state. State and the other collider are checked before each call, because an earlier
        // handler may have disabled or destroyed something.
        auto* c = dynamic_cast<Component*>(h);
        if (c == nullptr || !c->IsActiveAndEnabled() || !otherAlive) continue;
        if (enter) {
            h->OnTriggerEnter2D(other);
        } else {
            h->OnTriggerExit2D(other);
        }
    }
}

void Physics2D::CheckTriggers() {
    std::vector<Collider2D*> live;
    for (const auto& ref : colliders_) {
        if (Collider2D* c = ref.Get(); c != nullptr && c->IsActiveAndEnabled()) live.push_back(c);
    }
    std::vector<Contact> now;
    for (size_t i = 0; i < live.size(); ++i) {
        for (size_t k = i + 1; k < live.size(); ++k) {
            Collider2D* a = live[i];
            Collider2D* b = live[k];
            // At least one of the pair must be a trigger, and colliders on the same object do not
            // report each other.
            if (!a->isTrigger && !b->isTrigger) continue;
            if (&a->GetObject() == &b->GetObject()) continue;
            if (!a->Overlaps(*b)) continue;
            now.push_back({Ref<Collider2D>(a), Ref<Collider2D>(b), a, b});
        }
    }
    // Pairs match in either order, since re-enabling a collider changes its place in the list and
    // can turn (A, B) into (B, A).
    auto same = [](const Contact& x, const Contact& y) {
        return (x.keyA == y.keyA && x.keyB == y.keyB) || (x.keyA == y.keyB && x.keyB == y.keyA);
    };
    std::vector<Contact> previous;
    previous.swap(contacts_);
    // Stored before any handler runs, while the loops below walk local lists that handlers cannot
    // change.
    contacts_ = now;
    // Exits first, so a handler sees a consistent picture when an overlap moves from one
    // collider to the next in the same frame.
    for (const Contact& old : previous) {
        bool still =
            std::any_of(now.begin(), now.end(), [&](const Contact& c) { return same(c, old); });
        // A collider that was disabled but still exists drops out of the new list and so gets its
        // exit here; one that is gone gets none.
        if (still || !old.a || !old.b) continue;
        Notify(*old.a, *old.b, false);
        if (old.a && old.b) Notify(*old.b, *old.a, false);
    }
    for (const Contact& c : now) {
        // The old pair counts only while both its colliders exist. A new collider may reuse a dead
        // one's address, and its first overlap must still be an enter.
        bool was = std::any_of(previous.begin(), previous.end(),
                               [&](const Contact& p) { return same(c, p) && p.a && p.b; });
        if (was || !c.a || !c.b) continue;
        Notify(*c.a, *c.b, true);
        // The first call may have destroyed either collider, so both are checked again before the
        // other side is told.
        if (c.a && c.b) Notify(*c.b, *c.a, true);
    }
}

}  // namespace engine
