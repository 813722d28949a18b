#pragma once
// The vector sprites of the board pieces, the ring, the goal and their marks, added to the
// engine's sprite library under their own names. Bodies are two units a cell, as the piece's
// set-up sizes them; every sprite is centred on its box.
#include <memory>
#include <string_view>

namespace engine {
class Sprite;
}

namespace PieceSprites {

// Rounded body of one cell (sliced: its corners keep their radius at any size).
inline constexpr std::string_view kBody = "piece_body";
// Bodies with a hole the shape of the mini that fills them.
inline constexpr std::string_view kSlotPentagon = "piece_slot_pentagon";
inline constexpr std::string_view kSlotTriangle = "piece_slot_triangle";
inline constexpr std::string_view kSlotHalfCircle = "piece_slot_halfcircle";
// Rounded shapes, fitted undistorted into whatever box they are drawn at.
inline constexpr std::string_view kPentagon = "piece_pentagon";
inline constexpr std::string_view kTriangle = "piece_triangle";
inline constexpr std::string_view kHalfCircle = "piece_halfcircle";
inline constexpr std::string_view kHexagon = "piece_hexagon";
inline constexpr std::string_view kDisc = "piece_disc";
// The bolt's body and its fill (the fill is drawn a little inside its box), and the socket
// an octagon slot is drawn with.
inline constexpr std::string_view kOctagon = "piece_octagon";
inline constexpr std::string_view kOctagonInner = "piece_octagon_inner";
inline constexpr std::string_view kOctagonSocket = "piece_octagon_socket";
// The halo an open octagon slot pops, and the dot at the slot's centre.
inline constexpr std::string_view kOctagonHalo = "piece_octagon_halo";
inline constexpr std::string_view kOctagonDot = "piece_octagon_dot";
// The X on a locked bead.
inline constexpr std::string_view kXMark = "piece_x_mark";
// The ring: its outline (both rims), its band and its solid silhouette for edge and shadow.
inline constexpr std::string_view kRingOutline = "ring_outline";
inline constexpr std::string_view kRingBand = "ring_band";
inline constexpr std::string_view kRingSolid = "ring_solid";
// The goal marker: a socket ring around a centre dot, and the rim and dot drawn over it
// (the rim just outside the socket: its inner edge at 0.89 of its width).
inline constexpr std::string_view kGoal = "goal_mark";
inline constexpr std::string_view kGoalOutline = "goal_outline";
inline constexpr float kGoalOutlineInner = 0.89f;

// Adds every sprite above to the library; later calls do nothing.
void Register();
// Registers, then looks the sprite up.
std::shared_ptr<const engine::Sprite> Get(std::string_view name);

}  // namespace PieceSprites
