#include "pieces/Piece.h"

// TODO: the piece's set-up, looks and state changes come with the pieces themselves; until then
// a piece is plain data.
void Piece::Start() {}
void Piece::SetUpPiece(glm::vec2, engine::Color, bool) {}
void Piece::CreateCornerCirlces(glm::vec2, bool) {}
void Piece::CreateCircle(float, float, bool) {}
void Piece::MoveSortingOrder(int, int, int) {}
void Piece::MoveRingSortingOrder(int, int, int) {}
void Piece::UpdateDepthOffset() {}
void Piece::UnlockShapePiece() {}
void Piece::UnlockBoltedPivot() {}
void Piece::LockBoltedPivot() {}
void Piece::UnlockBead() {}
void RingPiece::SetUpPiece(glm::vec2, engine::Color, bool) {}
