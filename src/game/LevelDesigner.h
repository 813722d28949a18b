#pragma once
// Builds each level from its record and keeps the registries of the current level.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/render/Color.h"
#include "engine/routine/Routine.h"
#include "pieces/LevelRegistries.h"
#include "track/ColorSet.h"
#include "track/Enums.h"
#include "track/Instrument.h"
#include "track/Level.h"

namespace engine {
class SpriteRenderer;
class Sprite;
class DropdownField;
class Material;
class Text;
}  // namespace engine
class GameManager;
class DrawOnSplineManager;
class SplineObject;
class RotatableSplineGroup;
class SlidingSplineGroup;
class Piece;
class SplineJunction;
class BeadLinkSpline;

class LevelDesigner : public LevelRegistries {
  public:
    engine::Ref<GameManager> gameManager;
    engine::Ref<DrawOnSplineManager> drawOnSplineManager;
    // Authored records, never copied at run time and only read: play never changes a record.
    // Each handle shares, and keeps alive, what holds its record: the content in force when the
    // scene was built (content put in force later never frees it under this designer), or
    // editedWorlds while authoring.
    std::shared_ptr<const std::vector<World>> worlds;
    std::shared_ptr<const World> bonusWorld;
    std::shared_ptr<const std::vector<ColorSet>> colorSets;
    std::shared_ptr<const Instrument> xylophone;
    engine::Ref<engine::SpriteRenderer> _bg;
    engine::Prefab _piece;
    engine::Prefab _ring;
    engine::Prefab _goal;
    engine::Prefab _junction;
    engine::Ref<engine::Object> _currentRing;
    engine::Ref<engine::Object> _currentGoal;
    engine::Prefab _splineAglet;
    std::shared_ptr<const engine::Sprite> tightRectSprite;
    // Group parents, held through their objects.
    engine::Ref<engine::Object> _splinesGroup, _piecesGroup, _junctionsGroup, _editorSquaresGroup,
        _rotationPivotsGroup, _slidingPivotsGroup, _rotationCircleGroup, _beadLinksGroup;
    std::vector<engine::Ref<engine::Object>> locatorsList;
    engine::Ref<engine::Text> _levelText;
    engine::Ref<engine::Text> _boardStateText;
    PieceType _pieceType = PieceType::normal;
    PieceShape _shapeType = PieceShape::square;
    glm::vec2 _pieceDimensions{1.0f};
    engine::Prefab _RotationPivot;
    engine::Prefab _SlidingPivot;

    // --- Registries of the current level
    std::vector<engine::Ref<SplineObject>> _currentSplineObjects;
    std::vector<engine::Ref<SplineObject>> _drawableSplines;
    std::vector<engine::Ref<SplineObject>> _functionalSplines;
    std::vector<engine::Ref<RotatableSplineGroup>> _currentRotationPivots;
    std::vector<engine::Ref<SlidingSplineGroup>> _currentSlideablePivots;
    std::vector<engine::Ref<Piece>> _currentPieces;
    std::vector<engine::Ref<SplineJunction>> _currentJunctions;
    bool _isBolted = false;
    std::vector<std::shared_ptr<std::vector<engine::Ref<Piece>>>> beadChains;
    std::vector<engine::Ref<BeadLinkSpline>> beadLinksList;

    std::shared_ptr<engine::Material> _splineMaterial;
    std::shared_ptr<engine::Material> _movingSplineMaterial;
    engine::Color lightPurple{0.0f};
    engine::Color darkPurple{0.0f};
    Direction uTurnDirection = Direction::North;
    CurveSize curveSize = CurveSize::Small;
    // Records of the worlds above, sharing what holds them.
    std::shared_ptr<const World> currentWorld;
    std::shared_ptr<const Level> currentLevel;
    glm::vec2 gridSize{0.0f};
    int junctionIncrement = 100;

    // The worlds the authoring tools edit: a copy of their own, so that an edit reaches no other
    // scene's content, nor the content a later scene reads, until it is saved to a file. Made
    // by BeginAuthoring; worlds, bonusWorld and the current records (the controller's too)
    // then share it. Play builds from it like from any records.
    struct EditedWorlds {
        std::vector<World> worlds;
        World bonusWorld;
        bool hasBonusWorld = false;
    };
    std::shared_ptr<EditedWorlds> editedWorlds;

    // --- Level building
    void LoadLevel();
    void ClearEditor();
    void CreateSpline(const Level::SplineInfo& splineInfo);
    void CreatePiece(const Level::APiece& aPiece, engine::Color col, int num);
    void CreateRingButton();
    void CreateRotationPivot(const Level::AMoveable& aRotatable);
    void CreateSlideablePivot(const Level::AMoveable& mSlideable);
    void ClearSplinesButton();
    void ClearPiecesButton();
    void ClearRotationPivots();
    void ClearSlidingPivots();
    void ClearBeadLinks();
    void ClearRingButton();
    static void ClearSceneObjects(engine::Object* parent);
    // A grouped track's box for presses on its group: the box the track draws, each side under
    // one unit widened or narrowed to half a unit.
    static void FitGroupTrackCollider(engine::Object& trackObject);
    // A grouped track joins the group its pivot index names among the groups of its kind.
    void JoinTurningGroup(SplineObject& track);
    void JoinSlidingGroup(SplineObject& track);
    // Level colour (k = 0) or the colour of the k-th piece kind, by the controller's order.
    engine::Color KindColor(int k) const;
    // Entry `index` of the level palette (colour set 0), or white where it has none.
    engine::Color LevelPaletteColor(int index) const;

    // --- Track draw-on
    void SetSplinesToZero();
    engine::Routine DrawOnSplines();

    // --- Level authoring (LevelDesigner_Authoring.cpp)
    void ReloadDropdowns(engine::DropdownField& worldDropdown,
                         engine::DropdownField& levelDropdown);
    void DropDownWorldItemSelected(engine::DropdownField& worlddropdown,
                                   engine::DropdownField& leveldropdown);
    void SetLevelDropdownOptions(int i, engine::DropdownField& leveldropdown);
    void LevelDropdownSelected(engine::DropdownField& levelDropdown);
    void LoadLevelButton();
    void CreateSplineButton();
    void CreateUTurnSplineButton();
    void CreateRightAngleSplineButton();
    void CreatePieceButton();
    void OnCreateRotationPivotClick();
    void OnCreateSlideablePivotClick();
    void OnClearRotationPivotClick();
    void OnClearSlidingPivotClick();
    // Places the markers through JunctionSearch::Fast; `exhaustive` compares every pair of
    // samples instead, for checking that both place the very same markers.
    void CreateJunctionButton(bool exhaustive = false);
    // Tracks are named by their objects: a drawn-only track has id 0 like the first track.
    void CreateJunction(glm::vec3 pos, SplineObject& trackA, SplineObject& trackB);
    void ClearJunctionsButton();
    // Copies the worlds in force into editedWorlds and points everything that reads them there;
    // a second call keeps the copy it has.
    void BeginAuthoring();
    // False, logged, and nothing changed, when there is nothing sound to save; `refusal`, when
    // given, then says why.
    bool SaveLevel(std::string* refusal = nullptr);
    void ClearEditorSquaresButton();
    void DestoryLocators();
    // The record the authoring tools write, with its world (99 for the bonus world) and level
    // index; null when currentLevel is none of the edited worlds' records (before
    // BeginAuthoring, every record is only read).
    Level* EditableCurrentLevel(int* worldIndex = nullptr, int* levelIndex = nullptr) const;
    // The edited record of that world (99: the bonus world) and level, or null.
    Level* EditableLevel(int worldIndex, int levelIndex) const;

    // What a piece's record said where play overrides it (pieces made here alone have one): its
    // depth, which the level start and the groups change, and its lock flag, which a slot sets
    // for itself whatever the record says. The authoring save writes these back.
    struct AuthoredPiece {
        float depth = 0.0f;
        bool isLocked = false;
    };
    std::optional<AuthoredPiece> Authored(const Piece& piece) const;

    // --- The registries as the pieces reach them
    const std::vector<engine::Ref<Piece>>& CurrentPieces() const override { return _currentPieces; }
    engine::Object* CurrentRing() const override { return _currentRing.Get(); }
    const std::vector<engine::Ref<RotatableSplineGroup>>& CurrentRotationPivots() const override {
        return _currentRotationPivots;
    }
    const std::vector<engine::Ref<SlidingSplineGroup>>& CurrentSlideablePivots() const override {
        return _currentSlideablePivots;
    }
    std::vector<Chain>& BeadChains() override { return beadChains; }
    std::vector<engine::Ref<BeadLinkSpline>>& BeadLinks() override { return beadLinksList; }
    std::vector<engine::Ref<engine::Object>>& Locators() override { return locatorsList; }
    engine::Object* PiecesGroup() const override { return _piecesGroup.Get(); }
    engine::Object* BeadLinksGroup() const override { return _beadLinksGroup.Get(); }
    engine::Text* BoardStateText() const override { return _boardStateText.Get(); }
    const std::shared_ptr<const World>& BonusWorld() const override { return bonusWorld; }
    const std::shared_ptr<const std::vector<ColorSet>>& ColorSets() const override {
        return colorSets;
    }
    const std::shared_ptr<engine::Material>& SplineMaterial() const override {
        return _splineMaterial;
    }
    const std::shared_ptr<engine::Material>& MovingSplineMaterial() const override {
        return _movingSplineMaterial;
    }

  protected:
    void Start() override;

  private:
    // The board as it stands, in the record's terms, for the save.
    std::vector<Level::SplineInfo> SavedTracks() const;
    std::vector<Level::AMoveable> SavedMoveables() const;
    std::vector<Level::APiece> SavedPieces() const;

    std::vector<std::pair<engine::Ref<Piece>, AuthoredPiece>> authored_;
};
