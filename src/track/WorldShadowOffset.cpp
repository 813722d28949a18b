/*
 * Puts the shadow back in place on each late update, from its parent's position, scale and
 * rotation.
 */
#include "track/WorldShadowOffset.h"

#include <glm/gtc/quaternion.hpp>

void WorldShadowOffset::LateUpdate() {
    const engine::Transform* caster = GetTransform().Parent();
    if (caster == nullptr) return;
    // TransformVector scales and turns the offset; the inverse rotation takes the turn out again.
    glm::vec3 grown = glm::inverse(caster->Rotation()) * caster->TransformVector(offset);
    GetTransform().SetPosition(caster->Position() + grown);
}
