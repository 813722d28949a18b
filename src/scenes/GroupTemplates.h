#pragma once
// The templates of the track groups, as the editor would author them: the turning group (a disc
// with its rings, centre and centre mark, touch area, animator and notes) and the sliding group
// (its notes and push sound; its box is drawn by its own set-up). Their vector sprites are
// registered here too.
#include <memory>
#include <string_view>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Runtime.h"
#include "scenes/PieceTemplates.h"

namespace GroupTemplates {

// The disc: outer ring, inner fill, centre and centre mark; and the slider's box.
inline constexpr std::string_view kDiscOuter = "group_disc_outer";
inline constexpr std::string_view kDiscInner = "group_disc_inner";
inline constexpr std::string_view kDiscCenter = "group_disc_center";
inline constexpr std::string_view kBullsEye = "group_bulls_eye";
inline constexpr std::string_view kSliderBox = "group_slider_box";

// Adds the sprites above to the library; later calls do nothing.
void RegisterSprites();

// Notes play through `bus` (the effects bus of the scene); none plays them on the master.
engine::Prefab RotationPivot(PieceTemplates::SoundSource sounds = {},
                             std::shared_ptr<engine::AudioMixerGroup> bus = {});
engine::Prefab SlidingPivot(PieceTemplates::SoundSource sounds = {});

}  // namespace GroupTemplates
