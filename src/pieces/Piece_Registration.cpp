// A piece resting on a track of a turning or sliding group is registered on that group, so that
// the group carries it; every other piece is free.
#include <algorithm>

#include "pieces/Piece.h"
#include "pieces/PieceMover.h"
#include "pieces/SplineGroup.h"
#include "track/BeadLinkSpline.h"
#include "track/PieceUtils.h"

namespace {

constexpr int kFreeLayer = 6;
constexpr int kGroupLayer = 10;

// The dynamic type decides this, so pieceType and pieceShape have no say in what counts as a ring.
bool IsRing(const Piece& p) {
    return dynamic_cast<const RingPiece*>(&p) != nullptr;
}

void SetWorldZ(engine::Transform& t, float z) {
    glm::vec3 at = t.Position();
    at.z = z;
    t.SetPosition(at);
}

void DropDeadEntries(std::vector<engine::Ref<Piece>>& pieces) {
    std::erase_if(pieces, [](const engine::Ref<Piece>& r) { return r.IsNull(); });
}

// A bead takes its move chain along to the layer it goes to.
void SetLayers(Piece& p, int layer) {
    PieceUtils::SetLayerRecursively(p.GetTransform(), layer);
    if (p.pieceType != PieceType::bead) return;
    if (const PieceMover* m = p.pieceMover.Get()) {
        // Only the mover's move chain is followed, not currentChain, so a bead whose move chain is
        // empty changes layer with just its own links.
        if (m->beadChain) {
            for (const engine::Ref<Piece>& member : *m->beadChain) {
                if (Piece* mp = member.Get())
                    PieceUtils::SetLayerRecursively(mp->GetTransform(), layer);
            }
        }
    }
    for (const engine::Ref<BeadLinkSpline>& link : p.beadLinkSpline) {
        if (BeadLinkSpline* l = link.Get())
            PieceUtils::SetLayerRecursively(l->GetTransform(), layer);
    }
}

}  // namespace

// The piece must already have its new parent, since the group is looked up from the parent and not
// from the piece itself. With no parent or no group above it, the piece ends up free.
void Piece::RegisterPieceOnSplineGroup() {
    // Must run first: it takes out the old entry, so registering twice on one group leaves one
    // entry, and it sets the free sorting order and depth that the branches below override.
    DeRegisterPieceFromSpline();

    engine::Transform* parent = GetTransform().Parent();
    SplineGroup* group =
        parent != nullptr ? parent->GetObject().GetComponentInParent<SplineGroup>() : nullptr;
    if (group == nullptr) {
        currentSplineGroup = nullptr;
        SetLayers(*this, kFreeLayer);
        return;
    }

    bool octogon = pieceShape == PieceShape::octogon;
    // Rings are tested before shape, so an octogon ring still gets 4 to 6.
    if (IsRing(*this)) {
        MoveRingSortingOrder(4, 5, 6);
    } else if (octogon && pieceType == PieceType::normal) {
        MoveSortingOrder(13, 14, 15);
    } else if (group->splineGroupType == SplineGroupType::rotatable) {
        if (octogon && pieceType == PieceType::slot) {
            MoveSortingOrder(1, 2, 3);
            SetWorldZ(GetTransform(), -0.04f);
        } else {
            int p = group->pivotIndex;
            // Each pivot has its own band of three orders: pivotIndex 0 gives 7, 8, 9 and
            // pivotIndex 1 gives 10, 11, 12.
            MoveSortingOrder(7 + 3 * p, 8 + 3 * p, 9 + 3 * p);
            SetWorldZ(GetTransform(), -0.05f);
        }
    } else {
        MoveSortingOrder(4, 5, 6);
    }

    DropDeadEntries(group->registeredPieces);
    group->registeredPieces.emplace_back(this);
    currentSplineGroup = group;
    SetLayers(*this, kGroupLayer);
}

// Leaves currentSplineGroup set; registration overwrites it afterwards.
void Piece::DeRegisterPieceFromSpline() {
    if (SplineGroup* group = currentSplineGroup.Get(); group != nullptr && !IsDestroyed()) {
        std::erase_if(group->registeredPieces,
                      [this](const engine::Ref<Piece>& r) { return r.Get() == this; });
        DropDeadEntries(group->registeredPieces);
        PieceUtils::SetLayerRecursively(GetTransform(), kFreeLayer);
    }
    // Runs even when the piece had no group. An octogon that is no ring keeps its sorting order
    // and depth.
    if (IsRing(*this)) {
        MoveRingSortingOrder(1, 2, 3);
    } else if (pieceShape != PieceShape::octogon) {
        SetWorldZ(GetTransform(), -0.08f);
        MoveSortingOrder(1, 2, 3);
    }
}
