/*
 * Places an object relative to its parent and derives its world values by walking up the parent
 * chain on each call. Only local position, rotation and scale are stored, so moving a parent moves
 * everything below it with nothing to refresh. The world setters convert back through the parent.
 * SetParent and DetachFromParent keep parent_ and children_ in agreement and report the change
 * through Object::HierarchyChanged.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"

namespace engine {
namespace {

float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which must read as 0 to keep the
    // result in [0, 360).
    if (d >= 360.0f) d -= 360.0f;
    return d;
}

}  // namespace

glm::quat EulerToQuat(const glm::vec3& degrees) {
    glm::vec3 r = glm::radians(degrees);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // Turns about z first, then x, then y. QuatToEuler undoes exactly this order, so the two must
    // change together.
    return qy * qx * qz;
}

glm::vec3 QuatToEuler(const glm::quat& q) {
    // Decompose R = Ry * Rx * Rz. Row 1 of R holds (cos x sin z, cos x cos z, -sin x).
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm is column-major: m[col][row].
    float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    // The clamp above keeps rounding from pushing sx past 1, where asin gives NaN.
    float x = std::asin(sx);
    float y, z;
    // Beyond about 89.2 degrees of x, the terms that separate y from z are too small to use.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold the y turn into z.
        y = 0.0f;
        // Only one combined turn can be recovered here: angles of (90, 30, 50) come back as (90,
        // 0, 20), which is the same rotation.
        z = std::atan2(-m[1][0], m[0][0]);
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

glm::mat4 Transform::LocalMatrix() const {
    glm::mat4 m = glm::mat4_cast(localRotation_);
    // Scaling the columns applies scale before rotation, and the translation comes last.
    m[0] *= localScale_.x;
    m[1] *= localScale_.y;
    m[2] *= localScale_.z;
    m[3] = glm::vec4(localPosition_, 1.0f);
    return m;
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    glm::mat4 m = LocalMatrix();
    for (const Transform* p = parent_; p != nullptr; p = p->parent_) m = p->LocalMatrix() * m;
    return m;
}

glm::vec3 Transform::Position() const {
    if (parent_ == nullptr) return localPosition_;
    return parent_->TransformPoint(localPosition_);
}

void Transform::SetPosition(const glm::vec3& world) {
    localPosition_ = parent_ == nullptr ? world : parent_->InverseTransformPoint(world);
}

glm::quat Transform::Rotation() const {
    glm::quat q = localRotation_;
    // Parents multiply from the left, so the root's turn is applied last. Scale plays no part.
    for (const Transform* p = parent_; p != nullptr; p = p->parent_) q = p->localRotation_ * q;
    return q;
}

void Transform::SetRotation(const glm::quat& world) {
    // Takes the parent's turn out: a world turn of 120 degrees about y under a parent turned by 90
    // is stored as 30. Normalizing keeps rounding errors from building up.
    localRotation_ =
        glm::normalize(parent_ == nullptr ? world : glm::inverse(parent_->Rotation()) * world);
}

// Multiplies the scales axis by axis and ignores rotation, so skew from a rotated child under an
// unevenly scaled parent does not show in it.
glm::vec3 Transform::LossyScale() const {
    glm::vec3 s = localScale_;
    for (const Transform* p = parent_; p != nullptr; p = p->parent_) s *= p->localScale_;
    return s;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(world, 1.0f));
}

glm::vec3 Transform::TransformVector(const glm::vec3& local) const {
    // The zero in w drops the translation, while rotation and scale still apply.
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(local, 0.0f));
}

glm::vec3 Transform::InverseTransformVector(const glm::vec3& world) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(world, 0.0f));
}

void Transform::DetachFromParent() {
    if (parent_ == nullptr) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
    Object::HierarchyChanged();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // Refuse cycles: a transform can't hang below itself.
    for (Transform* p = parent; p != nullptr; p = p->parent_) {
        if (p == this) return;
    }
    // World values are read before the detach because they depend on the old parent.
    glm::vec3 worldPos = Position();
    glm::quat worldRot = Rotation();
    glm::vec3 worldScale = LossyScale();
    bool wasActive = owner_->ActiveInHierarchy();
    DetachFromParent();
    parent_ = parent;
    Object::HierarchyChanged();
    if (parent_ != nullptr) parent_->children_.push_back(this);
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        glm::vec3 parentScale = parent_ == nullptr ? glm::vec3(1.0f) : parent_->LossyScale();
        // Divides out the new parent's scale: a world scale of 2 under a parent of 4 is stored as
        // 0.5. An axis on which the parent is zero gets 0 instead of a division by zero.
        localScale_ = glm::vec3(parentScale.x != 0.0f ? worldScale.x / parentScale.x : 0.0f,
                                parentScale.y != 0.0f ? worldScale.y / parentScale.y : 0.0f,
                                parentScale.z != 0.0f ? worldScale.z / parentScale.z : 0.0f);
    }
    // Comes last, when the links and local values are final, with the activity the object had
    // under its old parent.
    owner_->OnHierarchyActiveChanged(wasActive);
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_ != nullptr) t = t->parent_;
    return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    // The walk starts at this transform, so it counts as a child of itself.
    for (const Transform* p = this; p != nullptr; p = p->parent_) {
        if (p == &ancestor) return true;
    }
    return false;
}

// Looks at direct children only, and the first match in sibling order wins.
Transform* Transform::Find(std::string_view childName) const {
    for (Transform* c : children_) {
        if (c->owner_->name == childName) return c;
    }
    return nullptr;
}

int Transform::SiblingIndex() const {
    if (parent_ == nullptr) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (parent_ == nullptr) return;
    auto& s = parent_->children_;
    // Removed before the insert, so the index counts among the other siblings: in A, B, C, D,
    // moving A to 2 gives B, C, A, D.
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (parent_ == nullptr) return;
    // The count is one too high once this child is taken out, and the clamp brings it down to the
    // end.
    SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

}  // namespace engine
