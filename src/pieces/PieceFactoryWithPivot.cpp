/*
 * Makes a copy of a piece template and gives its mover and piece the values held by a live mover
 * and its piece. Copying is driven by tables: each entry pairs a field's name with a function that
 * assigns that field, and one shared loop walks the table and passes over the names the caller
 * wants kept. InstantiateLikeWithPivot instantiates the template, holds it inactive, runs both
 * CopyMembers overloads on it, ties the new mover to the new piece and then activates it. The
 * assignments are shallow, so source and copy share the objects their references point at, while
 * plain values are a snapshot taken at the call.
 */
#include "pieces/PieceFactoryWithPivot.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "pieces/Piece.h"
#include "pieces/PieceMover.h"

namespace {

// True when the field is to be copied, that is, when its name is absent from skipNames. The whole
// name must match, case included: skipping "piece" keeps the mover's piece but still copies
// bumpedPiece. A misspelt name matches nothing and raises no error, so its field is copied after
// all.
bool Copies(const std::vector<std::string>& skipNames, const char* name) {
    return std::find(skipNames.begin(), skipNames.end(), name) == skipNames.end();
}

// The writable properties every component lends from its object, beside its own fields.
void CopyComponentProperties(const engine::Component& src, engine::Component& dst,
                             const std::vector<std::string>& skipNames) {
    // "name", "tag" and "enabled" share the skip list with the field names, so a caller can hold
    // these back in the same way. Name and tag belong to the object and not to the component:
    // where a mover and a piece sit on one object, the later CopyMembers call decides both.
    if (Copies(skipNames, "name")) dst.GetObject().name = src.GetObject().name;
    if (Copies(skipNames, "tag")) dst.GetObject().tag = src.GetObject().tag;
    if (Copies(skipNames, "enabled")) dst.SetEnabled(src.Enabled());
}

// The loop shared by movers and pieces. Each entry assigns one field independently of the others,
// so the order of a table has no effect on the result.
template <class T>
void CopyFields(const std::vector<PieceFactoryWithPivot::CopiedField<T>>& fields, const T& src,
                T& dst, const std::vector<std::string>& skipNames) {
    for (const auto& field : fields)
        if (Copies(skipNames, field.name)) field.copy(src, dst);
}

}  // namespace

// Failure is reported through the result, not by an exception. With no source, no template or no
// instance, all three references are empty. If the copy exists but a component is missing, only
// gameObject is set. Callers should therefore check pieceMover and piece, not gameObject alone.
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
    // Kept inactive while it is set up, so that nothing of it runs half-configured.
    const bool deactivated = copy->ActiveSelf();
    // Only a copy that arrives active is switched off, and the flag remembers that for the end. A
    // template that is itself inactive yields a copy that stays inactive.
    if (deactivated) copy->SetActive(false);

    PieceMover* mover = copy->GetComponentInChildren<PieceMover>(true);
    Piece* piece = copy->GetComponentInChildren<Piece>(true);
    if (mover == nullptr || piece == nullptr) {
        engine::Log::Error(
            "InstantiateLikeWithPivot: the template must hold a PieceMover and a Piece on a child "
            "under the pivot");
        // From here on the instance exists, so it is handed back in gameObject for the caller to
        // deal with. It has not been switched on again at this point; the same holds for the
        // return below.
        return result;
    }
    Piece* sourcePiece = sourcePM->piece.Get();
    // The mover's own link comes first; a Piece on the same object as the source mover stands in
    // when that link is empty.
    if (sourcePiece == nullptr) sourcePiece = sourcePM->GetObject().GetComponent<Piece>();
    if (sourcePiece == nullptr) {
        engine::Log::Error("InstantiateLikeWithPivot: source PieceMover has no Piece associated.");
        return result;
    }

    // Run-time state travels too: isMoving, isDragging, the occupied waypoints and the swipe start
    // are taken as they are at this moment, and later changes to these fields in the source do not
    // follow.
    CopyMembers(sourcePM, mover, {"piece"});
    // Both names are held back because the source's values would bind the copied piece to the
    // source's mover and pivot. The piece keeps what the template gave it for these two; nothing
    // here assigns them.
    CopyMembers(sourcePiece, piece, {"pieceMover", "pivot"});
    // Points the new mover at the new piece, so that what it does through this link reaches the
    // copy and not the source.
    mover->piece = piece;
    // Has to follow both copies and the link above, since activation may set the components
    // running on these values.
    if (deactivated) copy->SetActive(true);
    result.pieceMover = mover;
    result.piece = piece;
    return result;
}

// One entry a field: its name, as skipNames gives it, and the assignment that copies it.
#define TORVY_COPIED_FIELD(Type, field)                                   \
    CopiedField<Type> {                                                   \
#field, [](const Type& src, Type& dst) { dst.field = src.field; } \
    }

// Built on the first call and shared by later ones. The entries are lambdas without captures,
// which is what lets them convert to the plain function pointer in CopiedField. A field new to
// PieceMover has to be added here or to MoverFieldsLeft.
const std::vector<PieceFactoryWithPivot::CopiedField<PieceMover>>&
PieceFactoryWithPivot::MoverFields() {
    static const std::vector<CopiedField<PieceMover>> fields = {
        TORVY_COPIED_FIELD(PieceMover, gameManager),
        TORVY_COPIED_FIELD(PieceMover, piece),
        TORVY_COPIED_FIELD(PieceMover, audioSource_Sliding),
        TORVY_COPIED_FIELD(PieceMover, ac_tap),
        TORVY_COPIED_FIELD(PieceMover, ac_locked),
        TORVY_COPIED_FIELD(PieceMover, ac_stuck),
        TORVY_COPIED_FIELD(PieceMover, ac_sliding),
        TORVY_COPIED_FIELD(PieceMover, ac_land),
        TORVY_COPIED_FIELD(PieceMover, ac_bumped_mini),
        TORVY_COPIED_FIELD(PieceMover, ac_bumped_small),
        TORVY_COPIED_FIELD(PieceMover, ac_bumped_med),
        TORVY_COPIED_FIELD(PieceMover, ac_bumped_lrg),
        TORVY_COPIED_FIELD(PieceMover, ac_coupled),
        TORVY_COPIED_FIELD(PieceMover, ac_beadsLink),
        TORVY_COPIED_FIELD(PieceMover, ac_unlockRotator),
        TORVY_COPIED_FIELD(PieceMover, ac_lockRotator),
        TORVY_COPIED_FIELD(PieceMover, slideFade),
        TORVY_COPIED_FIELD(PieceMover, bumpedPiece),
        TORVY_COPIED_FIELD(PieceMover, occupiedWaypoints),
        TORVY_COPIED_FIELD(PieceMover, cornerWaypoints),
        TORVY_COPIED_FIELD(PieceMover, worldSpeed),
        TORVY_COPIED_FIELD(PieceMover, isMoving),
        TORVY_COPIED_FIELD(PieceMover, firstMove),
        TORVY_COPIED_FIELD(PieceMover, isDragging),
        TORVY_COPIED_FIELD(PieceMover, coupled),
        TORVY_COPIED_FIELD(PieceMover, isRing),
        TORVY_COPIED_FIELD(PieceMover, currentMoveDirection),
        TORVY_COPIED_FIELD(PieceMover, momentumDirection),
        TORVY_COPIED_FIELD(PieceMover, beginSwipePosition),
        TORVY_COPIED_FIELD(PieceMover, camDistance),
        TORVY_COPIED_FIELD(PieceMover, dragDistance),
        TORVY_COPIED_FIELD(PieceMover, occupiedThreshold),
        TORVY_COPIED_FIELD(PieceMover, previousMoveDirection),
        TORVY_COPIED_FIELD(PieceMover, previousSplineType),
        TORVY_COPIED_FIELD(PieceMover, previousPointTurnDirection),
        TORVY_COPIED_FIELD(PieceMover, locatorPieceGameObject),
        TORVY_COPIED_FIELD(PieceMover, beadChain),
        TORVY_COPIED_FIELD(PieceMover, isHeadOfChain),
        TORVY_COPIED_FIELD(PieceMover, isPerpendicular),
        TORVY_COPIED_FIELD(PieceMover, minBurstUnits),
        TORVY_COPIED_FIELD(PieceMover, maxBurstUnits),
        TORVY_COPIED_FIELD(PieceMover, burstDuration),
        TORVY_COPIED_FIELD(PieceMover, burstEaseCurve),
        TORVY_COPIED_FIELD(PieceMover, driftDuration),
        TORVY_COPIED_FIELD(PieceMover, driftSpeedUnitsPerSecond),
        TORVY_COPIED_FIELD(PieceMover, driftMoveEase),
        TORVY_COPIED_FIELD(PieceMover, burstRotateMinDeg),
        TORVY_COPIED_FIELD(PieceMover, burstRotateMaxDeg),
        TORVY_COPIED_FIELD(PieceMover, burstRotateEase),
        TORVY_COPIED_FIELD(PieceMover, driftRotateDegPerSecond),
        TORVY_COPIED_FIELD(PieceMover, driftRotateEase),
        TORVY_COPIED_FIELD(PieceMover, slideVolume),
        TORVY_COPIED_FIELD(PieceMover, fadeInTime),
        TORVY_COPIED_FIELD(PieceMover, pitchRange),
        TORVY_COPIED_FIELD(PieceMover, volumeRange),
        TORVY_COPIED_FIELD(PieceMover, randomStartMax),
        TORVY_COPIED_FIELD(PieceMover, nextWaypoint),
        TORVY_COPIED_FIELD(PieceMover, movingPiecesInfoList),
        TORVY_COPIED_FIELD(PieceMover, currentTs),
        TORVY_COPIED_FIELD(PieceMover, allArrived),
        TORVY_COPIED_FIELD(PieceMover, guard),
    };
    return fields;
}

const std::vector<std::string_view>& PieceFactoryWithPivot::MoverFieldsLeft() {
    // The nudge animates the source's own body back to its rest; a copy holding it could end
    // the source's nudge, and the rest belongs to that body alone.
    static const std::vector<std::string_view> left = {"nudge", "nudgeRest"};
    return left;
}

// The table has to be built inside a member of this class: Piece names the class as a friend, and
// that gives the lambdas access to innerColor, worldOffsetThickness, worldOffsetShadow and
// interpolationSpeed. currentChain is a shared pointer, so the copy joins the source's very list
// and a bead added through one is seen by the other; circlesList and beadLinkSpline are separate
// vectors holding references to the same objects.
const std::vector<PieceFactoryWithPivot::CopiedField<Piece>>& PieceFactoryWithPivot::PieceFields() {
    static const std::vector<CopiedField<Piece>> fields = {
        TORVY_COPIED_FIELD(Piece, myMask),
        TORVY_COPIED_FIELD(Piece, size),
        TORVY_COPIED_FIELD(Piece, animator),
        TORVY_COPIED_FIELD(Piece, pieceMover),
        TORVY_COPIED_FIELD(Piece, outer),
        TORVY_COPIED_FIELD(Piece, inner),
        TORVY_COPIED_FIELD(Piece, thickness),
        TORVY_COPIED_FIELD(Piece, shadow),
        TORVY_COPIED_FIELD(Piece, shape),
        TORVY_COPIED_FIELD(Piece, pieceType),
        TORVY_COPIED_FIELD(Piece, pieceShape),
        TORVY_COPIED_FIELD(Piece, normalInner),
        TORVY_COPIED_FIELD(Piece, pentagonSlotInner),
        TORVY_COPIED_FIELD(Piece, pentagonShapeInner),
        TORVY_COPIED_FIELD(Piece, pentagonShapeOuter),
        TORVY_COPIED_FIELD(Piece, hexagonShapeOuter),
        TORVY_COPIED_FIELD(Piece, hexagonShapeInner),
        TORVY_COPIED_FIELD(Piece, octogonShapeOuter),
        TORVY_COPIED_FIELD(Piece, octogonShapeInner),
        TORVY_COPIED_FIELD(Piece, octogonShapeFilled),
        TORVY_COPIED_FIELD(Piece, triangleSlotInner),
        TORVY_COPIED_FIELD(Piece, triangleShapeInner),
        TORVY_COPIED_FIELD(Piece, triangleShapeOuter),
        TORVY_COPIED_FIELD(Piece, halfCircleSlotInner),
        TORVY_COPIED_FIELD(Piece, halfCircleShapeInner),
        TORVY_COPIED_FIELD(Piece, halfCircleShapeOuter),
        TORVY_COPIED_FIELD(Piece, circleShape),
        TORVY_COPIED_FIELD(Piece, beadX),
        TORVY_COPIED_FIELD(Piece, slotEmpty),
        TORVY_COPIED_FIELD(Piece, rotationOffset),
        TORVY_COPIED_FIELD(Piece, centerPivot),
        TORVY_COPIED_FIELD(Piece, spinPivot),
        TORVY_COPIED_FIELD(Piece, currentSplineGroup),
        TORVY_COPIED_FIELD(Piece, circle),
        TORVY_COPIED_FIELD(Piece, circlesList),
        TORVY_COPIED_FIELD(Piece, pivot),
        TORVY_COPIED_FIELD(Piece, gameManager),
        TORVY_COPIED_FIELD(Piece, levelDesigner),
        TORVY_COPIED_FIELD(Piece, worldOffsetThickness),
        TORVY_COPIED_FIELD(Piece, worldOffsetShadow),
        TORVY_COPIED_FIELD(Piece, interpolationSpeed),
        TORVY_COPIED_FIELD(Piece, startingPoint),
        TORVY_COPIED_FIELD(Piece, isOctogonBolt),
        TORVY_COPIED_FIELD(Piece, octogonOutline),
        TORVY_COPIED_FIELD(Piece, octogonCenter),
        TORVY_COPIED_FIELD(Piece, darkPurple),
        TORVY_COPIED_FIELD(Piece, brightPurple),
        TORVY_COPIED_FIELD(Piece, octogonSlotPiece),
        TORVY_COPIED_FIELD(Piece, isLocked),
        TORVY_COPIED_FIELD(Piece, innerColor),
        TORVY_COPIED_FIELD(Piece, currentChain),
        TORVY_COPIED_FIELD(Piece, beadConnector),
        TORVY_COPIED_FIELD(Piece, beadLinkSpline),
        TORVY_COPIED_FIELD(Piece, isMovePerpendicular),
    };
    return fields;
}

const std::vector<std::string_view>& PieceFactoryWithPivot::PieceFieldsLeft() {
    // Empty because PieceFields names each data member that Piece declares. A call can still hold
    // fields back through skipNames, as the pivot copy does.
    static const std::vector<std::string_view> left = {};
    return left;
}

#undef TORVY_COPIED_FIELD

// Does nothing when either side is null. The fields are assigned before the enabled flag, so a
// component that this call enables already holds its new values.
void PieceFactoryWithPivot::CopyMembers(const PieceMover* src, PieceMover* dst,
                                        const std::vector<std::string>& skipNames) {
    if (src == nullptr || dst == nullptr) return;
    CopyFields(MoverFields(), *src, *dst, skipNames);
    CopyComponentProperties(*src, *dst, skipNames);
}

// Works on the fields of Piece alone: given a RingPiece, it leaves tutorialDot as the destination
// had it.
void PieceFactoryWithPivot::CopyMembers(const Piece* src, Piece* dst,
                                        const std::vector<std::string>& skipNames) {
    if (src == nullptr || dst == nullptr) return;
    CopyFields(PieceFields(), *src, *dst, skipNames);
    CopyComponentProperties(*src, *dst, skipNames);
}
