/*
 * Supplies a prefab whose lambda builds a fresh junction marker each time it runs: a tagged root
 * that carries the trigger, and a child that draws the ring.
 */
#include "scenes/AuthoringTemplates.h"

#include "engine/physics2d/Collider2D.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "track/SplineJunction.h"

namespace AuthoringTemplates {

engine::Prefab Junction() {
    return {"Junction", []() -> engine::Object& {
                engine::Object& root = engine::CreateObject("Junction");
                root.tag = "Junction";
                root.AddComponent<SplineJunction>();
                auto& trigger = root.AddComponent<engine::CircleCollider2D>();
                trigger.isTrigger = true;
                trigger.radius = 0.1f;
                engine::Object& mark = engine::CreateObject("Mark");
                mark.GetTransform().SetParent(&root.GetTransform(), false);
                // The scale sits on the child, not the root, so it sizes the ring to 0.3 while the
                // trigger keeps its radius of 0.1.
                mark.GetTransform().SetLocalScale(glm::vec3(0.3f, 0.3f, 1.0f));
                auto& sr = mark.AddComponent<engine::SpriteRenderer>();
                sr.sprite = engine::SpriteLibrary::Get("ring");
                sr.color = engine::Color(1.0f, 0.55f, 0.1f, 1.0f);
                sr.sortingLayerName = "Foreground";
                return root;
            }};
}

}  // namespace AuthoringTemplates
