/*
 * Combines the enabled panel groups on an object and its ancestors: the flags by "and", the alphas
 * by product, so 0.5 under 0.8 gives 0.4. With no groups the answers are true and 1.
 */
#include "engine/ui/PanelGroup.h"

namespace engine {
namespace {

template <typename Fn>
void ForEachGroup(const Object& object, Fn fn) {
    for (const Transform* t = &object.GetTransform(); t != nullptr; t = t->Parent()) {
        bool stop = false;
        for (PanelGroup* g : t->GetObject().GetComponents<PanelGroup>()) {
            if (!g->Enabled()) continue;
            fn(*g);
            // Takes effect after this object's other groups have been counted. A disabled group is
            // skipped above, so its ignoreParentGroups has no effect.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) return;
    }
}

}  // namespace

bool PanelGroup::AllowsInteraction(const Object& object) {
    bool allowed = true;
    ForEachGroup(object, [&](const PanelGroup& g) { allowed = allowed && g.interactable; });
    return allowed;
}

bool PanelGroup::AllowsRaycasts(const Object& object) {
    bool allowed = true;
    ForEachGroup(object, [&](const PanelGroup& g) { allowed = allowed && g.blocksRaycasts; });
    return allowed;
}

float PanelGroup::EffectiveAlpha(const Object& object) {
    float a = 1.0f;
    ForEachGroup(object, [&](const PanelGroup& g) { a *= g.alpha; });
    return a;
}

}  // namespace engine
