#pragma once
// The board's input gate: pieces and groups act on input only in play.
enum class BoardState : int { initialize = 0, play = 1, pause = 2, dragging = 3, win = 4 };
