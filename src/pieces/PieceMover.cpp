#include "pieces/PieceMover.h"

// TODO: swipe input and the moves come with the rules of play.
void PieceMover::OnPointerDown(engine::PointerEventData&) {}
void PieceMover::OnDrag(engine::PointerEventData&) {}
void PieceMover::OnPointerUp(engine::PointerEventData&) {}
