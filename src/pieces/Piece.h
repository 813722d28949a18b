#pragma once
// The component of every board piece.
// TODO: only the fields the waypoint registry reads so far; the piece's look, cells, lock and
// chain state come with the pieces themselves.
#include "engine/core/Object.h"
#include "track/Enums.h"

class Piece : public engine::Component {
  public:
    PieceType pieceType = PieceType::normal;
    PieceShape pieceShape = PieceShape::square;
};
