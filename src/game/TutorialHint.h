#pragma once
// The first level's hint: a dot that leaves the ring the way the first swipe goes and fades out
// on its way, again and again, so a new player sees at a glance what to do with the ring. The
// ring's first drag destroys the hint's object.
#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"

namespace engine {
class SpriteRenderer;
}

class TutorialHint : public engine::Component {
  public:
    // The moving dot, a child of the hint's object.
    engine::Ref<engine::SpriteRenderer> dot;
    // The first swipe of the level the hint stands on, as a direction on the board.
    glm::vec2 swipe{1.0f, 0.0f};
    // How far the dot travels in one showing, in board units.
    float distance = 1.4f;
    // Seconds a showing takes, then the dot rests unseen at the ring before the next.
    float travelTime = 0.9f;
    float restTime = 0.45f;
    // The dot's alpha as it leaves the ring.
    float startAlpha = 0.85f;

  protected:
    void Start() override;
    void Update() override;

  private:
    void Show(float t);
    float elapsed_ = 0.0f;
};
