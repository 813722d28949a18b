/*
 * Supplies the game scene's sorting layers, two prefabs and its icon lookup. Both prefabs hold a
 * factory that builds a new root object when it is run, so returning the prefab creates nothing in
 * the scene. Their sprites refer to sorting layers by string, using names from the list defined
 * here.
 */
#include "scenes/GameSceneTemplates.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

#include <glm/gtc/quaternion.hpp>

#include "engine/physics2d/Collider2D.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingLayers.h"
#include "game/TutorialHint.h"
#include "pieces/Piece.h"
#include "pieces/PieceMover.h"
#include "scenes/IconSprites.h"
#include "scenes/UiParts.h"

namespace GameSceneTemplates {
namespace {

using engine::Color;

// Makes a child object carrying one sprite. Offset and scale are set after parenting, as local
// values, and scale applies to x and y while z stays 1.
engine::SpriteRenderer& Layer(engine::Object& parent, const char* name, const char* sprite,
                              glm::vec3 offset, float scale, Color color, const char* sortingLayer,
                              int order) {
    engine::Object& o = engine::CreateObject(name);
    o.GetTransform().SetParent(&parent.GetTransform(), false);
    o.GetTransform().SetLocalPosition(offset);
    o.GetTransform().SetLocalScale(glm::vec3(scale, scale, 1.0f));
    return UiParts::AddSprite(o, engine::SpriteLibrary::Get(sprite), color, sortingLayer, order);
}

const Color kInk(0.227f, 0.169f, 0.361f, 1.0f);

}  // namespace

void DefineSortingLayers() {
    // The prefabs below use "Aglets" and "Foreground" from this list, so renaming either means
    // changing it there too.
    engine::SortingLayers::Define(
        {"Background", "Default", "Splines", "Aglets", "Goal", "Pieces", "Ring", "Foreground"});
}

engine::Prefab Aglet() {
    return {"Aglet", []() -> engine::Object& {
                engine::Object& root = engine::CreateObject("Aglet");
                root.layer = 8;
                auto& sr = root.AddComponent<engine::SpriteRenderer>();
                sr.sprite = engine::SpriteLibrary::Get("circle");
                sr.sortingLayerName = "Aglets";
                sr.color = kInk;
                return root;
            }};
}

engine::Prefab TutorialDot() {
    return {"Tutorial Dot", []() -> engine::Object& {
                engine::Object& root = engine::CreateObject("Tutorial Dot");
                auto& hint = root.AddComponent<TutorialHint>();
                hint.dot = &Layer(root, "dot", "circle", {0, 0, 0}, 0.35f,
                                  engine::WithAlpha(Color(1.0f), 0.8f), "Foreground", 0);
                // The first level opens with the ring swiped east.
                hint.swipe = {1.0f, 0.0f};
                return root;
            }};
}

std::shared_ptr<const engine::Sprite> Icon(const std::string& name) {
    // The icon set registers itself on the first call. A name outside its list gives null and
    // falls through to the general sprite library.
    if (auto icon = IconSprites::Get(name)) return icon;
    return engine::SpriteLibrary::Get(name);
}

}  // namespace GameSceneTemplates
