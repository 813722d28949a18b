#pragma once
// Remembers the junction marker its trigger touches, for looking at a level while it is built.
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/physics2d/Collider2D.h"

class SplineJunction;

class PieceJoint : public engine::Component, public engine::TriggerHandler2D {
  public:
    // The junction marker touched now, or none. Read by nothing.
    engine::Ref<SplineJunction> splineJunction;

    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnTriggerExit2D(engine::Collider2D& other) override;
};
