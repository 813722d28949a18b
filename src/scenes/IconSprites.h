#pragma once
// The pictograms of the game screen's buttons, drawn flat in one colour as vector shapes: a house
// (home), three bars (the menu), a speaker with sound waves or a cross (sound on, off), a pair of
// notes whole or struck through (music on, off), a sun and a moon (the theme to switch to), a
// circular arrow (reset) and the two step arrows. Each is centred in a unit box and keeps its
// proportions at whatever size its image is laid out.
#include <memory>
#include <string_view>

namespace engine {
class Sprite;
}

namespace IconSprites {

inline constexpr std::string_view kHome = "icon_home";
inline constexpr std::string_view kMenu = "icon_menu";
inline constexpr std::string_view kSoundOn = "soundOn";
inline constexpr std::string_view kSoundOff = "soundOff";
inline constexpr std::string_view kMusicOn = "musicOn";
inline constexpr std::string_view kMusicOff = "musicOff";
inline constexpr std::string_view kSun = "sun";
inline constexpr std::string_view kMoon = "moon";
inline constexpr std::string_view kReset = "icon_reset";
inline constexpr std::string_view kNext = "icon_next";
inline constexpr std::string_view kPrevious = "icon_previous";

// Adds every icon above to the sprite library; later calls do nothing.
void Register();
// Registers, then looks the icon up; null for a name that is none of them.
std::shared_ptr<const engine::Sprite> Get(std::string_view name);

}  // namespace IconSprites
