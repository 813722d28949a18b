#pragma once
// 2D colliders in an object's local XY plane, and the service that tests points against them
// and reports trigger overlaps. There is no rigid-body simulation: the game only hit-tests and
// watches overlaps.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Runtime.h"

namespace engine {

class Collider2D;

// Components that want to hear when their object's colliders start or stop overlapping a
// trigger (or, being triggers, another collider).
class TriggerHandler2D {
  public:
    virtual ~TriggerHandler2D() = default;
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D& /*other*/) {}
};

class Collider2D : public Component {
  public:
    glm::vec2 offset{0.0f};
    bool isTrigger = false;

    // The world point lies inside (edges included).
    virtual bool OverlapPoint(glm::vec2 world) const = 0;
    bool Overlaps(const Collider2D& other) const;
    // Depth of the collider's centre; smaller is nearer the camera.
    float Depth() const;

  protected:
    void OnEnable() override;
    void OnDisable() override;

    friend bool ShapesOverlap(const Collider2D& a, const Collider2D& b);
    struct WorldShape {
        bool circle;
        glm::vec2 center;
        glm::vec2 axisX, axisY;  // unit axes of a box
        glm::vec2 half;          // half extents of a box
        float radius;
    };
    virtual WorldShape Shape() const = 0;
};

class BoxCollider2D : public Collider2D {
  public:
    glm::vec2 size{1.0f};
    bool OverlapPoint(glm::vec2 world) const override;

  protected:
    WorldShape Shape() const override;
};

class CircleCollider2D : public Collider2D {
  public:
    float radius = 0.5f;
    bool OverlapPoint(glm::vec2 world) const override;

  protected:
    WorldShape Shape() const override;
};

class Physics2D : public RuntimeService {
  public:
    explicit Physics2D(Runtime& runtime) : RuntimeService(runtime) {}

    // Enabled colliders of active objects holding the point, nearest to the camera first;
    // equal depths keep the order in which the colliders were enabled.
    std::vector<Collider2D*> OverlapPointAll(glm::vec2 world) const;
    Collider2D* OverlapPoint(glm::vec2 world) const;

    // Trigger overlaps are checked at the start of each frame's input phase, so the frame's
    // updates see overlaps made by the last frame's moves.
    void Input() override;
    void CheckTriggers();

    void Register(Collider2D* collider);
    void Unregister(Collider2D* collider);

  private:
    struct Contact {
        Ref<Collider2D> a, b;
        const void* keyA;
        const void* keyB;
    };
    static void Notify(Collider2D& self, Collider2D& other, bool enter);

    std::vector<Ref<Collider2D>> colliders_;
    std::vector<Contact> contacts_;
};

}  // namespace engine
