/*
 * Makes prefabs for the turning and the sliding track group; each prefab keeps its own copy of the
 * sound source and assembles a fresh object tree when it is run. The sprites are registered before
 * any part is made, because the disc's parts look them up by name in the library. The group
 * component sits on the root and is handed references to the parts, clips and audio source made
 * around it. With no sound source the tree is still complete, and the clip fields keep their
 * initial values.
 */
#include "scenes/GroupTemplates.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "pieces/RotatableSplineGroup.h"
#include "pieces/SlidingSplineGroup.h"
#include "scenes/UiParts.h"
#include "track/WorldShadowOffset.h"

namespace GroupTemplates {
namespace {

using engine::Object;

// The disc is drawn under the tracks it carries, on the layer below them.
constexpr const char* kDiscLayer = "Default";

// The layer is copied once, at creation, so a parent needs its final layer before it gets
// children.
Object& Child(Object& parent, const char* name) {
    Object& o = engine::CreateObject(name);
    o.layer = parent.layer;
    o.GetTransform().SetParent(&parent.GetTransform(), false);
    return o;
}

// The part is centred on its parent, with z as its depth; a part that belongs elsewhere is moved
// afterwards, as the disc's shadow is.
engine::SpriteRenderer& Sprite(Object& parent, const char* name, std::string_view sprite,
                               engine::Color color, int order, float z) {
    Object& o = Child(parent, name);
    o.GetTransform().SetLocalPosition({0.0f, 0.0f, z});
    return UiParts::AddSprite(o, engine::SpriteLibrary::Get(sprite), color, kDiscLayer, order);
}

void Put(std::string_view name, engine::ShapeSpec shape, glm::vec2 size) {
    engine::SpriteLibrary::Add(engine::Sprite::Create(std::string(name), shape, size));
}

Object& BuildRotationPivot(const PieceTemplates::SoundSource& sounds,
                           const std::shared_ptr<engine::AudioMixerGroup>& bus) {
    RegisterSprites();
    using namespace PieceTemplates;
    Object& root = engine::CreateObject("Rotation Pivot");
    // Set before the first Child call, since the parts below take their layer from here.
    root.layer = 9;
    auto& group = root.AddComponent<RotatableSplineGroup>();
    Object& offset = Child(root, "Anim Offset");
    group.animOffset = &offset;
    auto& animator = root.AddComponent<engine::Animator>();
    // The drawn parts hang from this child while the collider, the sound and the group stay on the
    // root, so the animator is pointed at the child and not at the root.
    animator.offset = &offset;
    for (engine::AnimationClip& clip : engine::FeedbackClips()) animator.AddClip(std::move(clip));
    group.animator = &animator;
    group.circleCollider2D = &root.AddComponent<engine::CircleCollider2D>();

    // Shadow first: the rings lie over it on the same layer.
    engine::SpriteRenderer& shadow =
        Sprite(offset, "Disc Shadow", kDiscInner, Colors::kShadow, 0, 0.3f);
    // The offset is written twice, as the starting position and in the component on the next line;
    // change both together.
    shadow.GetTransform().SetLocalPosition({0.12f, -0.12f, 0.3f});
    shadow.GetObject().AddComponent<WorldShadowOffset>().offset = {0.12f, -0.12f, 0.3f};
    // Draw order and depth agree: shadow 0, fill 1, ring 2, centre 3, mark 4, while z falls from
    // 0.3 to 0.1 in the same sequence.
    group.sr_outer = &Sprite(offset, "Outer", kDiscOuter, Theme::kBrightPurple, 2, 0.2f);
    group.sr_inner = &Sprite(offset, "Inner", kDiscInner, Theme::kBrightPurple, 1, 0.25f);
    group.sr_center = &Sprite(offset, "Center", kDiscCenter, Theme::kBrightPurple, 3, 0.15f);
    Object& mark = Sprite(offset, "Bulls Eye", kBullsEye, Colors::kOutline, 4, 0.1f).GetObject();
    group.bullsEye = &mark;
    group._splineMaterial = engine::Material::Create("Rotatable Circle", Colors::kOutline);

    auto& source = root.AddComponent<engine::AudioSource>();
    source.playOnAwake = false;
    source.outputAudioMixerGroup = bus;
    group.audioSource = &source;
    if (sounds) {
        // The names end in 0 to 3, one clip for each slot of quarterNotes.
        for (int i = 0; i < 4; ++i) {
            group.quarterNotes[static_cast<size_t>(i)] =
                sounds("rotator_quarterNotes_" + std::to_string(i));
        }
        group.tick = sounds("rotator_tick");
        group.locked = sounds("rotator_locked");
    }
    return root;
}

// Makes a root without children, collider or audio source; what it sets up is the layer, the group
// type and the clips.
Object& BuildSlidingPivot(const PieceTemplates::SoundSource& sounds) {
    RegisterSprites();
    Object& root = engine::CreateObject("Sliding Pivot");
    root.layer = 9;
    auto& group = root.AddComponent<SlidingSplineGroup>();
    group.splineGroupType = SplineGroupType::slideable;
    if (sounds) {
        // Eight notes here, numbered 0 to 7, against four for the turning group.
        for (int i = 0; i < 8; ++i) {
            group.quarterNotes[static_cast<size_t>(i)] =
                sounds("slider_quarterNotes_" + std::to_string(i));
        }
        group.ac_collide = sounds("ac_collide");
    }
    return root;
}

}  // namespace

void RegisterSprites() {
    // A function-local static is initialised once, on the first call, so both builders can call
    // this freely and whichever runs first does the work.
    static const bool registered = [] {
        using engine::ShapeKind;
        // The disc spans the two by two cells it turns, a little inside their outer edges.
        Put(kDiscOuter, {ShapeKind::Ellipse, 0, 0, 0, 0.16f, 0}, glm::vec2(2.1f));
        // Also used for the disc's shadow. At 1.95 against the ring's 2.1 it ends 0.075 inside the
        // ring's outer edge on each side.
        Put(kDiscInner, {ShapeKind::Ellipse, 0, 0, 0, 0, 0}, glm::vec2(1.95f));
        Put(kDiscCenter, {ShapeKind::Ellipse, 0, 0, 0, 0, 0}, glm::vec2(0.42f));
        Put(kBullsEye, {ShapeKind::Ellipse, 0, 0, 0, 0.07f, 0}, glm::vec2(0.26f));
        Put(kSliderBox, {ShapeKind::RoundedRect, 4, 0, 0.22f, 0, 0}, glm::vec2(1.0f));
        return true;
    }();
    (void)registered;
}

engine::Prefab RotationPivot(PieceTemplates::SoundSource sounds,
                             std::shared_ptr<engine::AudioMixerGroup> bus) {
    // Captured by value because the prefab outlives this call; the copied pointer also keeps the
    // bus alive as long as the prefab.
    return {"Rotation Pivot",
            [sounds, bus]() -> Object& { return BuildRotationPivot(sounds, bus); }};
}

engine::Prefab SlidingPivot(PieceTemplates::SoundSource sounds) {
    return {"Sliding Pivot", [sounds]() -> Object& { return BuildSlidingPivot(sounds); }};
}

}  // namespace GroupTemplates
