// The board rebuild and the camera fit.
#include <algorithm>
#include <limits>

#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "frontend/OrthoZoomPunchCurve.h"
#include "game/GameManager.h"
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "pieces/PieceMover.h"
#include "pieces/SplineGroup.h"
#include "track/Goal.h"
#include "track/SplineObject.h"
#include "track/SplineWaypointManager.h"
#include "track/WaypointMaster.h"

// The state reads initialize for the whole rebuild and camera fit and turns to pause only once
// both have returned, so code that checks it never sees pause over a half-built board.
void GameManager::InitializeGame() {
    currentBoardState = BoardState::initialize;
    CalculateBoard();
    CenterCameraOnBoard();
    currentBoardState = BoardState::pause;
}

// Rebuilds waypoints, neighbours, junctions, pieces and goals in that order, since each stage
// reads what the one before it made. Without a waypoint master nothing changes; without a level
// designer the tracks are still laid, but pieces, ring and goals are left alone.
void GameManager::CalculateBoard() {
    WaypointMaster* master = WaypointMaster::Instance();
    if (master == nullptr) return;
    if (LevelDesigner* ld = levelDesigner.Get()) SplineGroup::StopShakes(*ld);
    master->ClearAllWaypoints();

    for (SplineWaypointManager* manager : engine::FindObjectsOfType<SplineWaypointManager>(true)) {
        manager->UpdateWaypoints();
    }

    std::vector<SplineObject*> tracks = engine::FindObjectsOfType<SplineObject>(true);
    std::vector<WaypointPtr> all = master->GetAllWaypoints();
    for (SplineObject* track : tracks) {
        std::vector<WaypointPtr> own;
        for (const WaypointPtr& wp : all) {
            if (wp->parentSplineID == track->splineIndex) own.push_back(wp);
        }
        // The stable sort keeps waypoints of equal index in the order the master listed them, so
        // the neighbour links come out the same on each rebuild.
        std::stable_sort(own.begin(), own.end(), [](const WaypointPtr& a, const WaypointPtr& b) {
            return a->index < b->index;
        });
        // Length counts the steps between waypoints: five waypoints give 4, a single one gives 0,
        // and a track that owns none gets -1.
        track->splineLength = static_cast<float>(own.size()) - 1.0f;
        for (size_t k = 0; k < own.size(); ++k) {
            own[k]->SetNeighbors(k > 0 ? own[k - 1] : nullptr,
                                 k + 1 < own.size() ? own[k + 1] : nullptr);
        }
    }
    // Junctions only once every track has its waypoints.
    for (SplineObject* track : tracks) master->DetectJunctions(track);

    LevelDesigner* ld = levelDesigner.Get();
    if (ld == nullptr) return;
    for (const engine::Ref<Piece>& ref : ld->_currentPieces) {
        Piece* piece = ref.Get();
        if (piece == nullptr) continue;
        engine::Object* pivot = piece->pivot.Get();
        if (pivot == nullptr || !pivot->ActiveInHierarchy()) continue;
        if (PieceMover* mover = piece->GetComponent<PieceMover>()) mover->InitializePiece();
    }
    // The ring is not in the piece list, so it is set up on its own; _currentRing holds the pivot,
    // and the ring itself is its first child.
    if (engine::Object* ringPivot = ld->_currentRing.Get();
        ringPivot != nullptr && ringPivot->GetTransform().ChildCount() > 0) {
        engine::Object& ring = ringPivot->GetTransform().GetChild(0)->GetObject();
        if (PieceMover* mover = ring.GetComponent<PieceMover>()) mover->InitializePiece();
    }

    // The loop walks a copy, so it stays valid even if building a chain or resetting a piece
    // alters the designer's list.
    std::vector<engine::Ref<Piece>> pieces = ld->_currentPieces;
    for (const engine::Ref<Piece>& ref : pieces) {
        Piece* piece = ref.Get();
        if (piece == nullptr) continue;
        PieceMover* mover = piece->GetComponent<PieceMover>();
        if (mover == nullptr) continue;
        // Read at each piece's own turn, so a bead already placed in a chain by an earlier bead's
        // search is not searched again.
        bool inNoChain = piece->currentChain == nullptr;
        if (piece->pieceType == PieceType::bead && inNoChain && !mover->cornerWaypoints.empty()) {
            WaypointPtr start = mover->cornerWaypoints.front();
            // North, east, south, west, then no direction: the first search that finds a chain.
            for (int d : {0, 2, 4, 6, 8}) {
                PieceMover::SwipeDirections swipe;
                swipe.primary = d;
                WaypointPtr head = mover->CreateBeadChainFromSwipe(start, swipe, d, false, true);
                Piece* headPiece = head ? head->piece.Get() : nullptr;
                PieceMover* headMover =
                    headPiece != nullptr ? headPiece->GetComponent<PieceMover>() : nullptr;
                if (headMover == nullptr || !headMover->beadChain ||
                    headMover->beadChain->empty()) {
                    continue;
                }
                headPiece->CreateNewChain(*headMover->beadChain, true);
                break;
            }
        }
        // Runs for every piece that has a mover, chained or not, and only after the chain search
        // for that piece is over.
        mover->ResetPieces();
    }

    for (Goal* goal : engine::FindObjectsOfType<Goal>(true)) goal->InitializeGoal();
}

// The bounds must be computed before the size, because AdjustCameraSize reads minBoard and
// maxBoard. Only the main camera is moved, while the size goes to all orthographic ones.
void GameManager::CenterCameraOnBoard() {
    glm::vec3 c = CalculateBoardCenterFromWaypoints();
    if (engine::Camera* camera = cam.Get()) {
        camera->GetTransform().SetPosition(glm::vec3(c.x, c.y, -10.0f));
    }
    CalculateBoardBounds();
    AdjustCameraSize();
}

// Gives the middle of the bounding box, not the average: waypoints at x = -3, 0 and 1 give -1,
// however many crowd one side. With no master or no waypoints it gives the origin.
glm::vec3 GameManager::CalculateBoardCenterFromWaypoints() const {
    WaypointMaster* master = WaypointMaster::Instance();
    if (master == nullptr) return glm::vec3(0.0f);
    std::vector<WaypointPtr> all = master->GetAllWaypoints();
    if (all.empty()) return glm::vec3(0.0f);
    glm::vec3 lo = all.front()->position, hi = lo;
    for (const WaypointPtr& wp : all) {
        lo = glm::min(lo, wp->position);
        hi = glm::max(hi, wp->position);
    }
    return (lo + hi) * 0.5f;
}

// With no waypoints the previous bounds stay as they were.
void GameManager::CalculateBoardBounds() {
    WaypointMaster* master = WaypointMaster::Instance();
    if (master == nullptr) return;
    std::vector<WaypointPtr> all = master->GetAllWaypoints();
    if (all.empty()) return;
    constexpr float kMax = std::numeric_limits<float>::max();
    // The box starts inside out, so the first waypoint replaces all four limits; a lone waypoint
    // leaves width and height at 0.
    minBoard = glm::vec2(kMax, kMax);
    maxBoard = glm::vec2(-kMax, -kMax);
    for (const WaypointPtr& wp : all) {
        if (wp->position.x < minBoard.x) minBoard.x = wp->position.x;
        if (wp->position.y < minBoard.y) minBoard.y = wp->position.y;
        if (wp->position.x > maxBoard.x) maxBoard.x = wp->position.x;
        if (wp->position.y > maxBoard.y) maxBoard.y = wp->position.y;
    }
}

// Half the height the view must show, plus a margin that grows from 1.7 to 2.0 as the width goes
// from 4 to 7. With w = 7, h = 10 and aspect 0.5, 0.7 exceeds 0.5, so b = 14 and the size is 7 + 2
// = 9. With w = 4 and h = 6, b = 8 gives 5.7, which the floor raises to 6.4.
float GameManager::CameraSizeFor(float w, float h, float aspect) {
    float t = std::clamp((w - 4.0f) / 3.0f, 0.0f, 1.0f);
    float b = 0.0f;
    // A board of no height but some width counts as wider than the screen.
    bool wider = h > 0.0f ? w / h > aspect : w > 0.0f;
    b = wider ? w / aspect : h;
    float size = 0.5f * b + 1.5f + 0.2f + 0.3f * t;
    return size < 6.4f ? 6.4f : size;
}

void GameManager::AdjustCameraSize() {
    float w = maxBoard.x - minBoard.x;
    float h = maxBoard.y - minBoard.y;
    float aspect = static_cast<float>(engine::Screen::Width()) /
                   static_cast<float>(std::max(1, engine::Screen::Height()));
    float size = CameraSizeFor(w, h, aspect);
    for (engine::Camera* camera : engine::Camera::AllCameras()) {
        if (camera->orthographic) camera->orthographicSize = size;
    }
    // LateUpdate compares the screen with this record to notice a resize.
    fittedWidth_ = engine::Screen::Width();
    fittedHeight_ = engine::Screen::Height();
}

void GameManager::LateUpdate() {
    // A fitted width of 0 means no fit has been made yet, so there are no bounds to refit.
    if (fittedWidth_ == 0) return;
    if (engine::Screen::Width() == fittedWidth_ && engine::Screen::Height() == fittedHeight_)
        return;
    // The punch returns the cameras to the sizes it started from; the fit waits for its end.
    if (auto* punch = GetObject().GetComponent<OrthoZoomPunchCurve>(); punch && punch->Punching()) {
        return;
    }
    // The board's bounds are those of the last fit: the centre does not depend on the screen.
    AdjustCameraSize();
}
