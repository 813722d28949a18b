/*
 * Refreshes the links of a group's registered beads, passing over empty references, pieces of
 * other types and empty links.
 */
#include "pieces/SplineGroup.h"

#include "pieces/Piece.h"
#include "track/BeadLinkSpline.h"

void SplineGroup::UpdateBeadLinkSplines() {
    for (const engine::Ref<Piece>& piece : registeredPieces) {
        if (!piece || piece->pieceType != PieceType::bead) continue;
        for (const engine::Ref<BeadLinkSpline>& link : piece->beadLinkSpline) {
            if (link) link->UpdateSpline();
        }
    }
}
