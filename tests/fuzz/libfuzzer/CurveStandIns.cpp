// The loaders lay waypoints on bare curves; the scene component that shares the curves' source
// file places them through its object's transform. The fuzzer builds no scene, so these stand in
// for the scene code and stop the run should a loader ever reach it.
#include <cstdlib>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

Transform& Component::GetTransform() const {
    std::abort();
}
glm::vec3 Transform::Position() const {
    std::abort();
}
glm::vec3 Transform::TransformPoint(const glm::vec3&) const {
    std::abort();
}
glm::vec3 Transform::TransformVector(const glm::vec3&) const {
    std::abort();
}
glm::mat4 Transform::LocalToWorldMatrix() const {
    std::abort();
}

}  // namespace engine
