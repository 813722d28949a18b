#pragma once
// The templates of the board's pieces and their parts, as the editor would author them: the
// piece, the ring, a corner circle, a bead link, the goal marker and the locator clone of the
// bead-chain walk. Each builds a fresh hierarchy with its components and scene fields set.
#include <functional>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Runtime.h"
#include "engine/render/Color.h"

namespace PieceTemplates {

// The sorting layers the pieces and bead links, the ring and the goal marker draw on.
inline constexpr const char* kSortingLayer = "Pieces";
inline constexpr const char* kRingSortingLayer = "Ring";
inline constexpr const char* kGoalSortingLayer = "Goal";

// The four theme colours of the game scene's controller; the templates are made to sit with them.
namespace Theme {
inline const engine::Color kDarkPurple{0x3a / 255.0f, 0x2b / 255.0f, 0x5c / 255.0f, 1.0f};
inline const engine::Color kWhitePurple{0xf3 / 255.0f, 0xee / 255.0f, 0xfb / 255.0f, 1.0f};
inline const engine::Color kDarkestPurple{0x22 / 255.0f, 0x19 / 255.0f, 0x37 / 255.0f, 1.0f};
inline const engine::Color kBrightPurple{0x9b / 255.0f, 0x7b / 255.0f, 0xd4 / 255.0f, 1.0f};
}  // namespace Theme

// The colours the templates are drawn in (the light theme's; the dark theme repaints them from
// the controller's theme colours).
namespace Colors {
inline const engine::Color kOutline{0.294f, 0.204f, 0.471f, 1.0f};  // goal edge, disc marks
inline const engine::Color kShadow{0.188f, 0.122f, 0.318f, 0.25f};  // soft drop shadow
inline const engine::Color kBright{0.620f, 0.463f, 0.957f, 1.0f};   // open bolts
inline const engine::Color kRingBand{1.0f, 0.984f, 0.949f, 1.0f};   // the ring's cream band
inline const engine::Color kHalo{0.620f, 0.463f, 0.957f, 1.0f};     // open-slot halo
inline const engine::Color kXMark{0.294f, 0.204f, 0.471f, 1.0f};    // locked bead's X
inline const engine::Color kLinkMaterial{1.0f, 1.0f, 1.0f, 1.0f};   // tinted per link
// A piece's and the ring's rim, edge and shadow as built in the light theme, and a piece's own
// dark colour (its outer bead links): the light repaint's colours, so that a board built in the
// light looks the same once the theme is painted again.
inline const engine::Color kRim = Theme::kDarkPurple;
inline const engine::Color kRimEdge = Theme::kDarkPurple;
inline const engine::Color kRimShadow = engine::WithAlpha(Theme::kDarkPurple, 0.25f);
inline const engine::Color kRingEdge = Theme::kDarkestPurple;
}  // namespace Colors

// Looks up a sound clip by the name of the mover field that holds it ("ac_tap", ...).
using SoundSource = std::function<engine::AudioClipPtr(const std::string&)>;

// Without a sound source the movers' clips stay empty (silence).
engine::Prefab Piece(SoundSource sounds = {});
engine::Prefab Ring(SoundSource sounds = {});
engine::Prefab CornerCircle();
engine::Prefab BeadLink();
engine::Prefab Goal();
engine::Prefab Locator();

}  // namespace PieceTemplates
