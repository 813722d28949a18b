#pragma once
// A panel group gates a whole subtree: its alpha multiplies every drawing below it, and it can
// make the controls below it non-interactable and let raycasts pass through them.
#include "engine/core/Object.h"

namespace engine {

class PanelGroup : public Component {
  public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    // Groups above this one stop counting.
    bool ignoreParentGroups = false;

    // Whether the groups from this object up allow controls on it to react.
    static bool AllowsInteraction(const Object& object);
    static bool AllowsRaycasts(const Object& object);
    static float EffectiveAlpha(const Object& object);
};

// Clips the drawing of its subtree, and the raycasts into it, to its own rectangle.
class RectMask : public Component {};

}  // namespace engine
