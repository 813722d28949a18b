#include "pieces/PieceFactoryWithPivot.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "pieces/Piece.h"
#include "pieces/PieceMover.h"

namespace {

bool Copies(const std::vector<std::string>& skipNames, const char* name) {
    return std::find(skipNames.begin(), skipNames.end(), name) == skipNames.end();
}

// The writable properties every component lends from its object, beside its own fields.
void CopyComponentProperties(const engine::Component& src, engine::Component& dst,
                             const std::vector<std::string>& skipNames) {
    if (Copies(skipNames, "name")) dst.GetObject().name = src.GetObject().name;
    if (Copies(skipNames, "tag")) dst.GetObject().tag = src.GetObject().tag;
    if (Copies(skipNames, "enabled")) dst.SetEnabled(src.Enabled());
}

}  // namespace

PieceFactoryWithPivot::Result PieceFactoryWithPivot::InstantiateLikeWithPivot(
    PieceMover* sourcePM, const engine::Prefab& templ, glm::vec3 position, glm::quat rotation) {
    if (sourcePM == nullptr) {
        engine::Log::Error("InstantiateLikeWithPivot: sourcePM is null");
        return {};
    }
    if (!templ) {
        engine::Log::Error("InstantiateLikeWithPivot: the template to copy is missing");
        return {};
    }
    engine::Object* copy = engine::Instantiate(templ, position, rotation);
    if (copy == nullptr) return {};
    Result result;
    result.gameObject = copy;
    result.transform = &copy->GetTransform();
    // Kept inactive while it is set up, so that nothing of it runs half-configured.
    const bool deactivated = copy->ActiveSelf();
    if (deactivated) copy->SetActive(false);

    PieceMover* mover = copy->GetComponentInChildren<PieceMover>(true);
    Piece* piece = copy->GetComponentInChildren<Piece>(true);
    if (mover == nullptr || piece == nullptr) {
        engine::Log::Error(
            "InstantiateLikeWithPivot: the template must hold a PieceMover and a Piece on a child "
            "under the pivot");
        return result;
    }
    Piece* sourcePiece = sourcePM->piece.Get();
    if (sourcePiece == nullptr) sourcePiece = sourcePM->GetObject().GetComponent<Piece>();
    if (sourcePiece == nullptr) {
        engine::Log::Error("InstantiateLikeWithPivot: source PieceMover has no Piece associated.");
        return result;
    }

    CopyMembers(sourcePM, mover, {"piece"});
    CopyMembers(sourcePiece, piece, {"pieceMover", "pivot"});
    mover->piece = piece;
    if (deactivated) copy->SetActive(true);
    result.pieceMover = mover;
    result.piece = piece;
    return result;
}

void PieceFactoryWithPivot::CopyMembers(const PieceMover* src, PieceMover* dst,
                                        const std::vector<std::string>& skipNames) {
    if (src == nullptr || dst == nullptr) return;
    if (Copies(skipNames, "gameManager")) dst->gameManager = src->gameManager;
    if (Copies(skipNames, "piece")) dst->piece = src->piece;
    if (Copies(skipNames, "audioSource_Sliding"))
        dst->audioSource_Sliding = src->audioSource_Sliding;
    if (Copies(skipNames, "ac_tap")) dst->ac_tap = src->ac_tap;
    if (Copies(skipNames, "ac_locked")) dst->ac_locked = src->ac_locked;
    if (Copies(skipNames, "ac_stuck")) dst->ac_stuck = src->ac_stuck;
    if (Copies(skipNames, "ac_sliding")) dst->ac_sliding = src->ac_sliding;
    if (Copies(skipNames, "ac_land")) dst->ac_land = src->ac_land;
    if (Copies(skipNames, "ac_bumped_mini")) dst->ac_bumped_mini = src->ac_bumped_mini;
    if (Copies(skipNames, "ac_bumped_small")) dst->ac_bumped_small = src->ac_bumped_small;
    if (Copies(skipNames, "ac_bumped_med")) dst->ac_bumped_med = src->ac_bumped_med;
    if (Copies(skipNames, "ac_bumped_lrg")) dst->ac_bumped_lrg = src->ac_bumped_lrg;
    if (Copies(skipNames, "ac_coupled")) dst->ac_coupled = src->ac_coupled;
    if (Copies(skipNames, "ac_beadsLink")) dst->ac_beadsLink = src->ac_beadsLink;
    if (Copies(skipNames, "ac_unlockRotator")) dst->ac_unlockRotator = src->ac_unlockRotator;
    if (Copies(skipNames, "ac_lockRotator")) dst->ac_lockRotator = src->ac_lockRotator;
    if (Copies(skipNames, "slideFade")) dst->slideFade = src->slideFade;
    if (Copies(skipNames, "bumpedPiece")) dst->bumpedPiece = src->bumpedPiece;
    if (Copies(skipNames, "occupiedWaypoints")) dst->occupiedWaypoints = src->occupiedWaypoints;
    if (Copies(skipNames, "cornerWaypoints")) dst->cornerWaypoints = src->cornerWaypoints;
    if (Copies(skipNames, "worldSpeed")) dst->worldSpeed = src->worldSpeed;
    if (Copies(skipNames, "isMoving")) dst->isMoving = src->isMoving;
    if (Copies(skipNames, "firstMove")) dst->firstMove = src->firstMove;
    if (Copies(skipNames, "isDragging")) dst->isDragging = src->isDragging;
    if (Copies(skipNames, "coupled")) dst->coupled = src->coupled;
    if (Copies(skipNames, "isRing")) dst->isRing = src->isRing;
    if (Copies(skipNames, "currentMoveDirection"))
        dst->currentMoveDirection = src->currentMoveDirection;
    if (Copies(skipNames, "momentumDirection")) dst->momentumDirection = src->momentumDirection;
    if (Copies(skipNames, "beginSwipePosition")) dst->beginSwipePosition = src->beginSwipePosition;
    if (Copies(skipNames, "camDistance")) dst->camDistance = src->camDistance;
    if (Copies(skipNames, "dragDistance")) dst->dragDistance = src->dragDistance;
    if (Copies(skipNames, "occupiedThreshold")) dst->occupiedThreshold = src->occupiedThreshold;
    if (Copies(skipNames, "previousMoveDirection"))
        dst->previousMoveDirection = src->previousMoveDirection;
    if (Copies(skipNames, "previousSplineType")) dst->previousSplineType = src->previousSplineType;
    if (Copies(skipNames, "previousPointTurnDirection"))
        dst->previousPointTurnDirection = src->previousPointTurnDirection;
    if (Copies(skipNames, "locatorPieceGameObject"))
        dst->locatorPieceGameObject = src->locatorPieceGameObject;
    if (Copies(skipNames, "beadChain")) dst->beadChain = src->beadChain;
    if (Copies(skipNames, "isHeadOfChain")) dst->isHeadOfChain = src->isHeadOfChain;
    if (Copies(skipNames, "isPerpendicular")) dst->isPerpendicular = src->isPerpendicular;
    if (Copies(skipNames, "minBurstUnits")) dst->minBurstUnits = src->minBurstUnits;
    if (Copies(skipNames, "maxBurstUnits")) dst->maxBurstUnits = src->maxBurstUnits;
    if (Copies(skipNames, "burstDuration")) dst->burstDuration = src->burstDuration;
    if (Copies(skipNames, "burstEaseCurve")) dst->burstEaseCurve = src->burstEaseCurve;
    if (Copies(skipNames, "driftDuration")) dst->driftDuration = src->driftDuration;
    if (Copies(skipNames, "driftSpeedUnitsPerSecond"))
        dst->driftSpeedUnitsPerSecond = src->driftSpeedUnitsPerSecond;
    if (Copies(skipNames, "driftMoveEase")) dst->driftMoveEase = src->driftMoveEase;
    if (Copies(skipNames, "burstRotateMinDeg")) dst->burstRotateMinDeg = src->burstRotateMinDeg;
    if (Copies(skipNames, "burstRotateMaxDeg")) dst->burstRotateMaxDeg = src->burstRotateMaxDeg;
    if (Copies(skipNames, "burstRotateEase")) dst->burstRotateEase = src->burstRotateEase;
    if (Copies(skipNames, "driftRotateDegPerSecond"))
        dst->driftRotateDegPerSecond = src->driftRotateDegPerSecond;
    if (Copies(skipNames, "driftRotateEase")) dst->driftRotateEase = src->driftRotateEase;
    if (Copies(skipNames, "slideVolume")) dst->slideVolume = src->slideVolume;
    if (Copies(skipNames, "fadeInTime")) dst->fadeInTime = src->fadeInTime;
    if (Copies(skipNames, "pitchRange")) dst->pitchRange = src->pitchRange;
    if (Copies(skipNames, "volumeRange")) dst->volumeRange = src->volumeRange;
    if (Copies(skipNames, "randomStartMax")) dst->randomStartMax = src->randomStartMax;
    if (Copies(skipNames, "nextWaypoint")) dst->nextWaypoint = src->nextWaypoint;
    if (Copies(skipNames, "movingPiecesInfoList"))
        dst->movingPiecesInfoList = src->movingPiecesInfoList;
    if (Copies(skipNames, "currentTs")) dst->currentTs = src->currentTs;
    if (Copies(skipNames, "allArrived")) dst->allArrived = src->allArrived;
    if (Copies(skipNames, "guard")) dst->guard = src->guard;
    CopyComponentProperties(*src, *dst, skipNames);
}

void PieceFactoryWithPivot::CopyMembers(const Piece* src, Piece* dst,
                                        const std::vector<std::string>& skipNames) {
    if (src == nullptr || dst == nullptr) return;
    if (Copies(skipNames, "myMask")) dst->myMask = src->myMask;
    if (Copies(skipNames, "size")) dst->size = src->size;
    if (Copies(skipNames, "animator")) dst->animator = src->animator;
    if (Copies(skipNames, "pieceMover")) dst->pieceMover = src->pieceMover;
    if (Copies(skipNames, "outer")) dst->outer = src->outer;
    if (Copies(skipNames, "inner")) dst->inner = src->inner;
    if (Copies(skipNames, "thickness")) dst->thickness = src->thickness;
    if (Copies(skipNames, "shadow")) dst->shadow = src->shadow;
    if (Copies(skipNames, "shape")) dst->shape = src->shape;
    if (Copies(skipNames, "pieceType")) dst->pieceType = src->pieceType;
    if (Copies(skipNames, "pieceShape")) dst->pieceShape = src->pieceShape;
    if (Copies(skipNames, "normalInner")) dst->normalInner = src->normalInner;
    if (Copies(skipNames, "pentagonSlotInner")) dst->pentagonSlotInner = src->pentagonSlotInner;
    if (Copies(skipNames, "pentagonShapeInner")) dst->pentagonShapeInner = src->pentagonShapeInner;
    if (Copies(skipNames, "pentagonShapeOuter")) dst->pentagonShapeOuter = src->pentagonShapeOuter;
    if (Copies(skipNames, "hexagonShapeOuter")) dst->hexagonShapeOuter = src->hexagonShapeOuter;
    if (Copies(skipNames, "hexagonShapeInner")) dst->hexagonShapeInner = src->hexagonShapeInner;
    if (Copies(skipNames, "octogonShapeOuter")) dst->octogonShapeOuter = src->octogonShapeOuter;
    if (Copies(skipNames, "octogonShapeInner")) dst->octogonShapeInner = src->octogonShapeInner;
    if (Copies(skipNames, "octogonShapeFilled")) dst->octogonShapeFilled = src->octogonShapeFilled;
    if (Copies(skipNames, "triangleSlotInner")) dst->triangleSlotInner = src->triangleSlotInner;
    if (Copies(skipNames, "triangleShapeInner")) dst->triangleShapeInner = src->triangleShapeInner;
    if (Copies(skipNames, "triangleShapeOuter")) dst->triangleShapeOuter = src->triangleShapeOuter;
    if (Copies(skipNames, "halfCircleSlotInner"))
        dst->halfCircleSlotInner = src->halfCircleSlotInner;
    if (Copies(skipNames, "halfCircleShapeInner"))
        dst->halfCircleShapeInner = src->halfCircleShapeInner;
    if (Copies(skipNames, "halfCircleShapeOuter"))
        dst->halfCircleShapeOuter = src->halfCircleShapeOuter;
    if (Copies(skipNames, "circleShape")) dst->circleShape = src->circleShape;
    if (Copies(skipNames, "beadX")) dst->beadX = src->beadX;
    if (Copies(skipNames, "slotEmpty")) dst->slotEmpty = src->slotEmpty;
    if (Copies(skipNames, "rotationOffset")) dst->rotationOffset = src->rotationOffset;
    if (Copies(skipNames, "centerPivot")) dst->centerPivot = src->centerPivot;
    if (Copies(skipNames, "spinPivot")) dst->spinPivot = src->spinPivot;
    if (Copies(skipNames, "currentSplineGroup")) dst->currentSplineGroup = src->currentSplineGroup;
    if (Copies(skipNames, "circle")) dst->circle = src->circle;
    if (Copies(skipNames, "circlesList")) dst->circlesList = src->circlesList;
    if (Copies(skipNames, "pivot")) dst->pivot = src->pivot;
    if (Copies(skipNames, "gameManager")) dst->gameManager = src->gameManager;
    if (Copies(skipNames, "levelDesigner")) dst->levelDesigner = src->levelDesigner;
    if (Copies(skipNames, "worldOffsetThickness"))
        dst->worldOffsetThickness = src->worldOffsetThickness;
    if (Copies(skipNames, "worldOffsetShadow")) dst->worldOffsetShadow = src->worldOffsetShadow;
    if (Copies(skipNames, "interpolationSpeed")) dst->interpolationSpeed = src->interpolationSpeed;
    if (Copies(skipNames, "startingPoint")) dst->startingPoint = src->startingPoint;
    if (Copies(skipNames, "isOctogonBolt")) dst->isOctogonBolt = src->isOctogonBolt;
    if (Copies(skipNames, "octogonOutline")) dst->octogonOutline = src->octogonOutline;
    if (Copies(skipNames, "octogonCenter")) dst->octogonCenter = src->octogonCenter;
    if (Copies(skipNames, "darkPurple")) dst->darkPurple = src->darkPurple;
    if (Copies(skipNames, "brightPurple")) dst->brightPurple = src->brightPurple;
    if (Copies(skipNames, "octogonSlotPiece")) dst->octogonSlotPiece = src->octogonSlotPiece;
    if (Copies(skipNames, "isLocked")) dst->isLocked = src->isLocked;
    if (Copies(skipNames, "innerColor")) dst->innerColor = src->innerColor;
    if (Copies(skipNames, "currentChain")) dst->currentChain = src->currentChain;
    if (Copies(skipNames, "beadConnector")) dst->beadConnector = src->beadConnector;
    if (Copies(skipNames, "beadLinkSpline")) dst->beadLinkSpline = src->beadLinkSpline;
    if (Copies(skipNames, "isMovePerpendicular"))
        dst->isMovePerpendicular = src->isMovePerpendicular;
    CopyComponentProperties(*src, *dst, skipNames);
}
