#pragma once
// The game controller as the pieces and groups reach it. The rules lie below the controller and
// never include it: through this interface they read and set the board state, play through the
// scene's sound pool, read the theme, rebuild the board after a group motion and hand a win
// over. GameManager implements it under its own names; a piece, a mover and a group hold it
// through their `gameManager` field, set when the level is built or found in the scene.
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/render/Color.h"
#include "engine/routine/Routine.h"
#include "pieces/BoardState.h"
#include "track/Level.h"

class LevelRegistries;
class PieceMover;
class SFXPool;

// The controller's theme, as the pieces and groups colour themselves by it.
struct BoardTheme {
    bool darkMode = false;
    engine::Color darkPurple{0.0f}, whitePurple{0.0f}, darkestPurple{0.0f}, brightPurple{0.0f};
};

class BoardController : public engine::Component {
  public:
    // --- The board's input gate
    virtual BoardState CurrentBoardState() const = 0;
    virtual void SetBoardState(BoardState state) = 0;
    // The winning move set the win flag; nothing hands play back until the next level.
    virtual bool Won() const = 0;
    virtual void SetWon(bool won) = 0;
    // The level on the board is on its way out: a move or group motion that ends meanwhile
    // hands nothing back to play and wins nothing.
    virtual bool LevelBeingReplaced() const = 0;
    // The board rebuild that ends every group motion.
    virtual void CalculateBoard() = 0;

    // --- What the pieces play through and colour themselves by
    virtual SFXPool* SoundPool() const = 0;
    // The level designer the controller holds.
    virtual LevelRegistries* Registries() const = 0;
    virtual BoardTheme Theme() const = 0;
    // The shuffled order of the level palette; its first entry is the level colour.
    virtual const std::vector<int>& LevelColorOrder() const = 0;

    // --- The win hand-off, which the winning move runs in this order
    virtual engine::Routine Celebrate(engine::Ref<PieceMover> ring_pm) = 0;
    // A play-test of the level being edited holds it: its win is celebrated and no more.
    virtual bool HoldsLevel() const = 0;
    virtual void SaveProgress() = 0;
    virtual const std::shared_ptr<const World>& CurrentWorld() const = 0;
    virtual void HomeButton() = 0;
    virtual int CalculateLinearIndex() const = 0;
    virtual int CalculateLevelTotal() const = 0;
    virtual engine::Routine EndGameScreen() = 0;
    virtual void ReviewPopUp() = 0;
    virtual void IncrementLevel(int dir, float fadeSpeed, bool fromButton) = 0;
};
