// Bead chains on the piece: joining two beads or chains when one runs into the other, making a
// chain found at level start, and the links drawn between neighbouring beads.
#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/render/Mesh.h"
#include "engine/tween/Tween.h"
#include "pieces/BoardController.h"
#include "pieces/LevelRegistries.h"
#include "pieces/Piece.h"
#include "pieces/PieceMover.h"
#include "shared/DestroyUtils.h"
#include "track/BeadLinkSpline.h"
#include "track/CustomSplineExtrude.h"
#include "track/DirectionUtils.h"
#include "track/PieceUtils.h"
#include "track/SplineObject.h"
#include "track/WaypointMaster.h"

namespace {

using PieceList = std::vector<engine::Ref<Piece>>;
// The quaternion constructor takes w first, so this is the identity.
constexpr glm::quat kNoRotation(1.0f, 0.0f, 0.0f, 0.0f);

// Null means the piece has no mover or stands on no waypoint; callers test for it.
WaypointPtr FirstCorner(const Piece& p) {
    if (!p.pieceMover || p.pieceMover->cornerWaypoints.empty()) return nullptr;
    return p.pieceMover->cornerWaypoints[0];
}

// Takes the links of every bead of the chain off the registry and destroys them.
void RemoveLinks(const PieceList& chain, LevelRegistries* designer) {
    for (const engine::Ref<Piece>& bead : chain) {
        if (!bead) continue;
        for (const engine::Ref<BeadLinkSpline>& link : bead->beadLinkSpline) {
            if (designer != nullptr) {
                auto& all = designer->BeadLinks();
                all.erase(std::remove(all.begin(), all.end(), link), all.end());
            }
            if (link) engine::Destroy(&link->GetObject());
        }
        bead->beadLinkSpline.clear();
    }
}

// Whether two waypoints are neighbours along a track, directly or through a junction, where
// the waypoints of two tracks stand at one point.
bool NeighboursAlongTrack(const WaypointPtr& a, const WaypointPtr& b) {
    if (a == nullptr || b == nullptr) return false;
    // Compares positions, not waypoint identity, so a neighbour on another track that stands at
    // b's point also counts.
    auto near = [&b](const WaypointLink& link) {
        WaypointPtr w = link.Get();
        return w != nullptr && glm::distance(w->position, b->position) < 0.1f;
    };
    if (near(a->previousWaypoint) || near(a->nextWaypoint)) return true;
    // At a junction, a itself may have no link to b while its twin on the other track does, so the
    // twins' neighbours are tried too.
    for (const WaypointLink& link : a->overlappingWaypoints) {
        WaypointPtr other = link.Get();
        if (other != nullptr && (near(other->previousWaypoint) || near(other->nextWaypoint))) {
            return true;
        }
    }
    return false;
}

// The chains of a (the moving bead) and b (the bead it hit) become one: a lone bead joins the
// other's chain, two chains become a's with b's beads after a's. The links of a chain that
// grows are destroyed here; the join links the whole chain anew.
void JoinChains(Piece& a, Piece& b, LevelRegistries* designer) {
    std::shared_ptr<PieceList> chainA = a.currentChain;
    std::shared_ptr<PieceList> chainB = b.currentChain;
    if (!chainA && !chainB) {
        auto chain = std::make_shared<PieceList>(PieceList{&a, &b});
        if (designer != nullptr) designer->BeadChains().push_back(chain);
        a.currentChain = chain;
        b.currentChain = chain;
    } else if (chainA && !chainB) {
        RemoveLinks(*chainA, designer);
        chainA->push_back(&b);
        b.currentChain = chainA;
    } else if (!chainA && chainB) {
        RemoveLinks(*chainB, designer);
        chainB->push_back(&a);
        a.currentChain = chainB;
    } else if (chainA != chainB) {
        RemoveLinks(*chainA, designer);
        RemoveLinks(*chainB, designer);
        for (const engine::Ref<Piece>& bead : *chainB) {
            chainA->push_back(bead);
            if (bead) bead->currentChain = chainA;
        }
        if (designer != nullptr) {
            auto& chains = designer->BeadChains();
            chains.erase(std::remove(chains.begin(), chains.end(), chainB), chains.end());
        }
    }
}

// A bead hit along a diagonal sits at a bend: the head is searched from each waypoint at its
// cell with the turn of that waypoint's track, until a search leads away from where it began.
WaypointPtr FindHeadPastDiagonal(WaypointMaster& master, PieceMover& moverB,
                                 const WaypointPtr& cornerB, PieceMover::SwipeDirections back,
                                 WaypointPtr headWP) {
    for (const WaypointPtr& w : master.GetNearbyWaypoints(cornerB, 0.15f)) {
        SplineObject* track = master.GetSplineByID(w->parentSplineID);
        const float turn = track != nullptr ? static_cast<float>(track->turnDirection) : -1.0f;
        moverB.previousMoveDirection = turn;
        WaypointPtr h = moverB.FindHeadOfChain(w, back, false);
        headWP = w;
        if (h != w) {
            headWP = h;
            if (h->piece && h->piece->pieceMover)
                h->piece->pieceMover->previousPointTurnDirection = turn;
            break;
        }
    }
    if (headWP->piece) headWP->piece->isMovePerpendicular = false;
    moverB.previousMoveDirection = -1.0f;
    return headWP;
}

// The joined chain in order from its head: the head, then the beads its locator walks to,
// heading away from where the hit came from.
PieceList WalkChainFromHead(const WaypointPtr& headWP, PieceMover::SwipeDirections back) {
    Piece& head = *headWP->piece;
    PieceMover& headMover = *head.pieceMover;
    const PieceMover::SwipeDirections r = PieceMover::ReverseSwipeDirections(back);
    headMover.currentMoveDirection = r.primary;
    // No first step from the head means no bead behind it.
    PieceList newChain = headMover.CreateLocator(headWP, r, false).value_or(PieceList{});
    newChain.insert(newChain.begin(), engine::Ref<Piece>(&head));
    return newChain;
}

// Parents and registers the whole joined chain as its head's cells decide, through b's mover,
// whose move chain holds the chain only for the call.
void ParentJoinedChain(const Piece& b, PieceMover& moverB, const WaypointPtr& headWP) {
    if (b.currentChain) {
        moverB.beadChain->insert(moverB.beadChain->end(), b.currentChain->begin(),
                                 b.currentChain->end());
    }
    moverB.CanPieceBeParented(headWP);
    moverB.beadChain->clear();
}

}  // namespace

void Piece::HandleBeadCollision(Piece* a, Piece* b, bool isStartup) {
    if (a == nullptr || b == nullptr) return;
    WaypointMaster* master = WaypointMaster::Instance();
    LevelRegistries* designer = levelDesigner.Get();
    JoinChains(*a, *b, designer);

    WaypointPtr cornerA = FirstCorner(*a);
    WaypointPtr cornerB = FirstCorner(*b);
    PieceMover* moverB = b->pieceMover.Get();
    if (cornerA == nullptr || cornerB == nullptr || moverB == nullptr) return;
    const int d = DirectionUtils::DirectionBetween(cornerA->position, cornerB->position);
    // Back from b toward a.
    const PieceMover::SwipeDirections back{DirectionUtils::Opposite(d), std::nullopt};

    WaypointPtr headWP = moverB->FindHeadOfChain(cornerB, back, false);
    if (d % 2 != 0 && master != nullptr) {
        headWP = FindHeadPastDiagonal(*master, *moverB, cornerB, back, headWP);
    }
    // The walk needs a bead to start from; a head search that ends off every bead starts from
    // the bead that was hit.
    if (!headWP->piece || !headWP->piece->pieceMover) headWP = cornerB;
    const PieceList newChain = WalkChainFromHead(headWP, back);

    const engine::Color outer = DarkTheme() ? gameManager->Theme().darkestPurple : b->darkPurple;
    b->LinkInnerAndOuter(newChain, outer, isStartup);
    b->LinkBeadsBesideWalk(newChain, outer, isStartup);

    ParentJoinedChain(*b, *moverB, headWP);
    if (designer != nullptr) DestroyUtils::DestroyAll(designer->Locators());
}

void Piece::LinkInnerAndOuter(const PieceList& chain, engine::Color outer, bool isStartup) {
    CreateBeadConnection(chain, innerColor, 0.15f, true, isStartup);
    CreateBeadConnection(chain, outer, 0.23f, false, isStartup);
}

void Piece::LinkBeadsBesideWalk(const PieceList& walked, engine::Color outer, bool isStartup) {
    // The walk follows one line of beads; a chain joined at a bend has beads beside that line,
    // whose old links are gone with the rest. Each is linked to its neighbour in the chain: along
    // a track, or beside it where the chain was moved sideways.
    if (!currentChain) return;
    PieceList linked = walked;
    for (bool grew = true; grew;) {
        grew = false;
        for (const engine::Ref<Piece>& bead : *currentChain) {
            if (!bead || std::find(linked.begin(), linked.end(), bead) != linked.end()) continue;
            auto neighbour = std::find_if(linked.begin(), linked.end(), [&](const auto& o) {
                const WaypointPtr from = o ? FirstCorner(*o) : nullptr;
                const WaypointPtr to = FirstCorner(*bead);
                return from &&
                       (NeighboursAlongTrack(from, to) || PieceUtils::OneCellApart(from, to));
            });
            if (neighbour == linked.end()) continue;
            LinkInnerAndOuter({*neighbour, bead}, outer, isStartup);
            linked.push_back(bead);
            grew = true;
        }
    }
}

void Piece::CreateNewChain(const PieceList& beadsList, bool isStartup) {
    for (const engine::Ref<Piece>& bead : beadsList) {
        if (!bead) continue;
        for (const engine::Ref<BeadLinkSpline>& link : bead->beadLinkSpline) {
            if (link) engine::Destroy(&link->GetObject());
        }
        bead->beadLinkSpline.clear();
    }
    auto chain = std::make_shared<PieceList>(beadsList);
    if (levelDesigner) levelDesigner->BeadChains().push_back(chain);
    for (const engine::Ref<Piece>& bead : *chain) {
        if (bead) bead->currentChain = chain;
    }
    LinkInnerAndOuter(*chain, DarkTheme() ? gameManager->Theme().darkestPurple : darkPurple,
                      isStartup);
}

void Piece::CreateBeadConnection(const PieceList& newChain, engine::Color col, float radius,
                                 bool isInner, bool isStartup) {
    if (newChain.size() < 2) return;
    for (size_t k = 0; k + 1 < newChain.size(); ++k) {
        engine::Object* made = engine::Instantiate(beadConnector, glm::vec3(0.0f), kNoRotation);
        if (made == nullptr) return;
        BeadLinkSpline* link = made->GetComponentInChildren<BeadLinkSpline>(true);
        if (link == nullptr) return;
        link->beadA = newChain[k] ? newChain[k]->centerPivot : nullptr;
        link->beadB = newChain[k + 1] ? newChain[k + 1]->centerPivot : nullptr;
        link->SetUpSplineConnector(col);
        link->isInner = isInner;
        if (CustomSplineExtrude* tube = link->customSplineExtrude.Get()) {
            tube->SetRadius(radius);
            tube->SetRange({0.0f, 0.0f});
            if (!isStartup) {
                // The link grows from bead k toward bead k + 1.
                engine::Ref<CustomSplineExtrude> held(tube);
                engine::Tweens::Float(tube->Range().y, 1.0f, 0.15f, [held](float v) {
                    if (held) held->SetRange({held->Range().x, v});
                }).SetTarget(*tube);
            }
            auto mesh = std::make_shared<engine::Mesh>();
            mesh->name = "Bead Link Mesh";
            engine::MeshFilter* filter = tube->GetComponent<engine::MeshFilter>();
            if (filter == nullptr) filter = &tube->GetObject().AddComponent<engine::MeshFilter>();
            filter->mesh = mesh;
        }
        link->UpdateSpline();
        for (size_t side : {k, k + 1}) {
            if (newChain[side]) newChain[side]->beadLinkSpline.push_back(link);
        }
        if (levelDesigner) {
            levelDesigner->BeadLinks().push_back(link);
            if (engine::Object* group = levelDesigner->BeadLinksGroup()) {
                made->GetTransform().SetParent(&group->GetTransform());
            }
        }
    }
}
