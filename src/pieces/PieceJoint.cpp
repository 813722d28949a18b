/*
 * Holds the junction marker the trigger entered last and drops it when a junction is left; a ring
 * that reaches the goal is only logged.
 */
#include "pieces/PieceJoint.h"

#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "track/SplineJunction.h"

void PieceJoint::OnTriggerEnter2D(engine::Collider2D& other) {
    engine::Object& o = other.GetObject();
    if (o.CompareTag("Junction")) {
        // A second junction replaces the first, so one marker at most is held.
        splineJunction = o.GetComponent<SplineJunction>();
    } else if (o.CompareTag("Goal") && GetObject().CompareTag("Ring")) {
        engine::Log::Info("Ring touches the goal at ({0}, {1})", o.GetTransform().Position().x,
                          o.GetTransform().Position().y);
    }
}

void PieceJoint::OnTriggerExit2D(engine::Collider2D& other) {
    if (other.GetObject().CompareTag("Junction")) splineJunction = nullptr;
}
