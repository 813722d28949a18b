/*
 * Turns a settled board into plain data and back, and into a text key that a search can compare.
 * Tracked picks the engine objects that belong to the board and numbers them; CaptureBoard reads
 * their places and the movers' memory by those numbers, and File reduces the result to its
 * differences from the first board of the same structure. Restore runs the other way: it lays the
 * differences over that first board, writes the result into the objects and has the game
 * recalculate. Both directions rely on objects and pieces being listed in the same order, which is
 * why the structure text is compared before anything is written. BoardKey stands apart from the
 * snapshots and reads the live board directly.
 */
#include "driver/BoardSnapshot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/tween/Tween.h"
#include "game/GameManager.h"
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "pieces/PieceMover.h"
#include "pieces/RotatableSplineGroup.h"
#include "pieces/SlidingSplineGroup.h"

// Reaches the private memory of movers and sliding groups, which a settled board keeps.
struct BoardStateAccess {
    // One of the saved flags lives on the piece rather than on the mover, so a mover without a
    // piece saves it as false and Load skips it.
    static torvy::drive::BoardSnapshot::MoverState Save(const PieceMover& m) {
        torvy::drive::BoardSnapshot::MoverState s;
        s.currentMoveDirection = m.currentMoveDirection;
        s.previousMoveDirection = m.previousMoveDirection;
        s.previousPointTurnDirection = m.previousPointTurnDirection;
        s.previousSplineType = m.previousSplineType;
        s.momentumDirection = m.momentumDirection;
        s.firstMove = m.firstMove;
        s.coupled = m.coupled;
        s.isPerpendicular = m.isPerpendicular;
        s.isHeadOfChain = m.isHeadOfChain;
        s.isMovePerpendicular = m.piece ? m.piece->isMovePerpendicular : false;
        return s;
    }
    // The bumped piece is not part of the saved state, so loading clears it; otherwise the mover
    // would go on pointing at a piece it met on the board being left.
    static void Load(PieceMover& m, const torvy::drive::BoardSnapshot::MoverState& s) {
        m.currentMoveDirection = s.currentMoveDirection;
        m.previousMoveDirection = s.previousMoveDirection;
        m.previousPointTurnDirection = s.previousPointTurnDirection;
        m.previousSplineType = s.previousSplineType;
        m.momentumDirection = s.momentumDirection;
        m.firstMove = s.firstMove;
        m.coupled = s.coupled;
        m.isPerpendicular = s.isPerpendicular;
        m.isHeadOfChain = s.isHeadOfChain;
        m.bumpedPiece = nullptr;
        if (m.piece) m.piece->isMovePerpendicular = s.isMovePerpendicular;
    }
    // Another heading and momentum, every corner that stands where tracks meet moved onto
    // another track's waypoint at the same point, and the chain its last move collected
    // forgotten.
    static void Scramble(PieceMover& m, unsigned salt) {
        // The shift is 1 to 7 steps out of 8, so a heading from 0 to 7 always ends up different.
        // With heading 6 and salt 9 the sum is 6 + 1 + 2 = 9, which gives 1. The momentum below
        // shifts by 1 to 5 in the same way.
        m.currentMoveDirection =
            static_cast<int>((static_cast<unsigned>(m.currentMoveDirection) + 1 + salt % 7) % 8);
        m.momentumDirection =
            static_cast<int>((static_cast<unsigned>(m.momentumDirection) + 1 + salt % 5) % 8);
        // The loop variable is a reference, so the assignment replaces the mover's own entry. The
        // salt picks among the overlapping waypoints: with three of them, salt 7 picks index 1. A
        // corner without any, or whose pick is gone, stays as it is.
        for (WaypointPtr& corner : m.cornerWaypoints) {
            if (!corner || corner->overlappingWaypoints.empty()) continue;
            const auto& others = corner->overlappingWaypoints;
            if (WaypointPtr other = others[salt % others.size()].Get()) corner = other;
        }
        // The list is held by shared pointer, so a new empty one is put in its place instead of
        // clearing it: another holder of the old list keeps its contents.
        if (!m.beadChain->empty())
            m.beadChain = std::make_shared<std::vector<engine::Ref<Piece>>>();
    }
    static torvy::drive::BoardSnapshot::SliderState Save(const SlidingSplineGroup& g) {
        return {g.startingPosition, g.targetPosition, g.lastStepIndex_};
    }
    static void Load(SlidingSplineGroup& g, const torvy::drive::BoardSnapshot::SliderState& s) {
        g.startingPosition = s.startingPosition;
        g.targetPosition = s.targetPosition;
        g.lastStepIndex_ = s.lastStepIndex;
    }
};

namespace torvy::drive {

// The ring piece is looked for on the pivot's first child alone, and a pivot without children
// counts as no ring.
Piece* RingOf(const LevelDesigner& ld) {
    engine::Object* pivot = ld._currentRing.Get();
    if (pivot == nullptr || pivot->GetTransform().ChildCount() == 0) return nullptr;
    return pivot->GetTransform().GetChild(0)->GetObject().GetComponent<Piece>();
}

namespace {

// The level's pieces in list order, then the ring; a gone piece stays as null.
std::vector<Piece*> BoardPieces(const LevelDesigner& ld) {
    // Null entries hold their place because snapshots, structure texts and keys name pieces by
    // index. The result is always one longer than the level's list: with five listed pieces the
    // ring, or its null, is at index 5.
    std::vector<Piece*> pieces;
    for (const engine::Ref<Piece>& ref : ld._currentPieces) pieces.push_back(ref.Get());
    pieces.push_back(RingOf(ld));
    return pieces;
}

// Null is searched for like any other pointer: it yields the first gone piece or the missing ring,
// and -1 when every entry is live.
int IndexOf(const std::vector<Piece*>& pieces, const Piece* p) {
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i] == p) return static_cast<int>(i);
    }
    return -1;
}

// Whole hundredths: a resting board stands on the grid or on a curve's waypoints.
long Hundredths(float v) {
    // Rounding hides the small float drift between two ways of reaching one place: 1.2349 and
    // 1.2301 both give 123.
    return std::lround(static_cast<double>(v) * 100.0);
}

// The comma after each number keeps neighbours apart, so that 1 then 23 does not read the same as
// 12 then 3.
void Append(std::string& out, long v) {
    out += std::to_string(v);
    out += ',';
}

}  // namespace

const std::vector<engine::Ref<engine::Object>>& BoardSnapshotter::Tracked(engine::Runtime& rt) {
    // An unchanged object count is not enough to reuse the list, since one object may have gone
    // while another was made; so each reference is also checked to be still alive. The returned
    // reference is to the member itself, and a later call that rebuilds the list changes what the
    // caller sees through it.
    if (runtime_ == &rt && objectCount_ == rt.ObjectCount()) {
        bool alive = true;
        for (const engine::Ref<engine::Object>& ref : tracked_) alive = alive && ref.Get();
        if (alive) return tracked_;
    }
    runtime_ = &rt;
    objectCount_ = rt.ObjectCount();
    tracked_.clear();
    trackedIndex_.clear();
    LevelDesigner* ld = rt.FindObjectOfType<LevelDesigner>(true);
    if (ld == nullptr) return tracked_;
    // Everything at or below one of these objects belongs to the board. A set is used because the
    // lists may name the same object more than once, and missing pivots are left out.
    std::unordered_set<const engine::Object*> roots;
    for (const engine::Ref<engine::Object>& r :
         {ld->_splinesGroup, ld->_piecesGroup, ld->_currentRing}) {
        if (r) roots.insert(r.Get());
    }
    for (const auto& g : ld->_currentRotationPivots) {
        if (g) roots.insert(&g->GetObject());
    }
    for (const auto& g : ld->_currentSlideablePivots) {
        if (g) roots.insert(&g->GetObject());
    }
    for (const engine::Ref<Piece>& p : ld->_currentPieces) {
        if (p && p->pivot) roots.insert(p->pivot.Get());
    }
    // In creation order, which a replay of the same moves gives again.
    for (engine::Object* o : rt.Objects(true)) {
        if (o->IsDestroyed()) continue;
        // The climb starts at the object itself, so a root is tracked along with what hangs below
        // it. It stops at the first root found, which lists an object once even when one root sits
        // under another.
        for (engine::Transform* t = &o->GetTransform(); t != nullptr; t = t->Parent()) {
            if (roots.count(&t->GetObject())) {
                tracked_.emplace_back(o);
                break;
            }
        }
    }
    // Maps a transform to its number in the list, so that CaptureObjects can store a parent as an
    // index instead of a pointer. An index still means the same object after a replay; a pointer
    // would not.
    for (size_t i = 0; i < tracked_.size(); ++i) {
        trackedIndex_[&tracked_[i]->GetTransform()] = static_cast<int32_t>(i);
    }
    return tracked_;
}

// The text refers to pieces by index and holds no pointers, so texts made on different runtimes
// can be compared. It is empty when there is no level designer.
std::string BoardSnapshotter::Structure(engine::Runtime& rt) {
    std::string out;
    LevelDesigner* ld = rt.FindObjectOfType<LevelDesigner>(true);
    if (ld == nullptr) return out;
    Append(out, static_cast<long>(Tracked(rt).size()));
    std::vector<Piece*> pieces = BoardPieces(*ld);
    for (Piece* p : pieces) {
        if (p == nullptr) {
            out += "x;";
            continue;
        }
        Append(out, static_cast<long>(p->pieceType));
        Append(out, static_cast<long>(p->pieceShape));
        Append(out, p->slotEmpty);
        Append(out, p->isLocked);
        Append(out, p->GetObject().ActiveSelf());
        Append(out, IndexOf(pieces, p->octogonSlotPiece.Get()));
        Append(out, static_cast<long>(p->beadLinkSpline.size()));
        // A chain adds one index per member, so its length varies; the semicolon that closes the
        // piece keeps a longer chain from running into the next piece's numbers.
        if (p->currentChain) {
            for (const engine::Ref<Piece>& b : *p->currentChain)
                Append(out, IndexOf(pieces, b.Get()));
        }
        out += ';';
    }
    // A missing group writes -1, so the groups after it keep their places in the text.
    for (const auto& g : ld->_currentRotationPivots) Append(out, g ? g->isUnlocked : -1);
    for (const auto& g : ld->_currentSlideablePivots) Append(out, g ? g->isUnlocked : -1);
    return out;
}

namespace {

// Bit for bit, so that a value that is not a number (which an object off the board may hold)
// still equals itself.
template <typename V>
bool SameBits(const V& a, const V& b) {
    // Comparing bytes makes 0.0 and -0.0 differ. That costs an extra stored entry or a full
    // put-back instead of a shortcut, never a lost difference.
    static_assert(std::is_trivially_copyable_v<V>);
    return std::memcmp(&a, &b, sizeof(V)) == 0;
}

// Compared member by member, because the whole struct has padding after its last flag, and those
// bytes may differ between equal states.
bool Same(const BoardSnapshot::ObjectState& a, const BoardSnapshot::ObjectState& b) {
    return SameBits(a.position, b.position) && SameBits(a.rotation, b.rotation) &&
           SameBits(a.scale, b.scale) && a.parent == b.parent && a.sibling == b.sibling &&
           a.active == b.active;
}

bool Same(const BoardSnapshot::MoverState& a, const BoardSnapshot::MoverState& b) {
    return a.currentMoveDirection == b.currentMoveDirection &&
           a.previousMoveDirection == b.previousMoveDirection &&
           a.previousPointTurnDirection == b.previousPointTurnDirection &&
           a.previousSplineType == b.previousSplineType &&
           a.momentumDirection == b.momentumDirection && a.firstMove == b.firstMove &&
           a.coupled == b.coupled && a.isPerpendicular == b.isPerpendicular &&
           a.isHeadOfChain == b.isHeadOfChain && a.isMovePerpendicular == b.isMovePerpendicular;
}

bool Same(const BoardSnapshot::SliderState& a, const BoardSnapshot::SliderState& b) {
    return a.startingPosition == b.startingPosition && a.targetPosition == b.targetPosition &&
           a.lastStepIndex == b.lastStepIndex;
}

}  // namespace

// The result runs parallel to the tracked list: entry i describes object i, and a parent number
// points into the same list.
std::vector<BoardSnapshot::ObjectState> BoardSnapshotter::CaptureObjects(engine::Runtime& rt) {
    const std::vector<engine::Ref<engine::Object>>& tracked = Tracked(rt);
    const std::unordered_map<const engine::Transform*, int32_t>& index = trackedIndex_;
    std::vector<BoardSnapshot::ObjectState> objects;
    objects.reserve(tracked.size());
    for (const engine::Ref<engine::Object>& ref : tracked) {
        const engine::Transform& t = ref->GetTransform();
        BoardSnapshot::ObjectState s;
        s.position = t.LocalPosition();
        s.rotation = t.LocalRotation();
        s.scale = t.LocalScale();
        // Three cases: no parent at all, a parent on the board stored by its index, and a parent
        // off the board. The last is marked apart from the first so that Restore does not detach
        // the object from it.
        if (t.Parent() == nullptr) {
            s.parent = BoardSnapshot::kNoParent;
        } else if (auto it = index.find(t.Parent()); it != index.end()) {
            s.parent = it->second;
        } else {
            s.parent = BoardSnapshot::kOutside;
        }
        s.sibling = t.SiblingIndex();
        s.active = ref->ActiveSelf();
        objects.push_back(s);
    }
    return objects;
}

CapturedBoard BoardSnapshotter::CaptureBoard(engine::Runtime& rt) {
    CapturedBoard board;
    board.structure = Structure(rt);
    board.objects = CaptureObjects(rt);
    LevelDesigner* ld = rt.FindObjectOfType<LevelDesigner>(true);
    if (ld == nullptr) return board;
    for (Piece* p : BoardPieces(*ld)) {
        PieceMover* m = p != nullptr ? p->GetComponent<PieceMover>() : nullptr;
        // A gone piece or one without a mover still gets an entry, with default values, so that
        // movers stay in step with BoardPieces. Sliding groups below are padded in the same way.
        board.movers.push_back(m != nullptr ? BoardStateAccess::Save(*m)
                                            : BoardSnapshot::MoverState{});
    }
    for (const auto& g : ld->_currentSlideablePivots) {
        board.sliders.push_back(g ? BoardStateAccess::Save(*g) : BoardSnapshot::SliderState{});
    }
    return board;
}

// Nothing here touches a runtime, so a board captured elsewhere can be filed too.
BoardSnapshot BoardSnapshotter::File(const CapturedBoard& board) {
    BoardSnapshot snap;
    // The number offered is the next free index of the list of structures. The map, that list and
    // the baselines grow together, so one number serves for all of them and they must never be
    // reordered or trimmed.
    auto [it, added] =
        structureIds_.try_emplace(board.structure, static_cast<int>(structures_.size()));
    // The first board of a structure becomes its baseline, so its own snapshot comes out with no
    // changed objects or movers. If a later board of 40 objects has two that differ, its snapshot
    // stores two object entries.
    if (added) {
        structures_.push_back(board.structure);
        baselines_.push_back({board.objects, board.movers});
    }
    snap.structure = it->second;
    const Baseline& baseline = baselines_[static_cast<size_t>(it->second)];
    for (size_t i = 0; i < board.objects.size(); ++i) {
        if (i >= baseline.objects.size() || !Same(board.objects[i], baseline.objects[i])) {
            snap.changed.emplace_back(static_cast<int32_t>(i), board.objects[i]);
        }
    }
    for (size_t i = 0; i < board.movers.size(); ++i) {
        if (i >= baseline.movers.size() || !Same(board.movers[i], baseline.movers[i])) {
            snap.changedMovers.emplace_back(static_cast<int32_t>(i), board.movers[i]);
        }
    }
    // Sliding groups are stored whole, so Restore reads them from the snapshot and not from the
    // baseline.
    snap.sliders = board.sliders;
    return snap;
}

// Every check that can refuse comes before the first write to the board, so a false result leaves
// it as it stood. A default snapshot, with structure -1, is refused by the first check.
bool BoardSnapshotter::Restore(engine::Runtime& rt, const BoardSnapshot& snap) {
    if (snap.structure < 0 || static_cast<size_t>(snap.structure) >= structures_.size() ||
        Structure(rt) != structures_[static_cast<size_t>(snap.structure)]) {
        return false;
    }
    const Baseline& baseline = baselines_[static_cast<size_t>(snap.structure)];
    const std::vector<engine::Ref<engine::Object>>& tracked = Tracked(rt);
    // The full state is rebuilt on a copy: start from the baseline, then overwrite the entries the
    // snapshot lists. Working on the baseline itself would spoil every other snapshot of this
    // structure.
    std::vector<BoardSnapshot::ObjectState> objects = baseline.objects;
    if (tracked.size() != objects.size()) return false;
    for (const auto& [i, state] : snap.changed) {
        if (static_cast<size_t>(i) < objects.size()) objects[static_cast<size_t>(i)] = state;
    }
    std::vector<BoardSnapshot::MoverState> movers = baseline.movers;
    for (const auto& [i, state] : snap.changedMovers) {
        if (static_cast<size_t>(i) < movers.size()) movers[static_cast<size_t>(i)] = state;
    }
    LevelDesigner* ld = rt.FindObjectOfType<LevelDesigner>(true);
    GameManager* gm = rt.FindObjectOfType<GameManager>(true);
    if (ld == nullptr || gm == nullptr) return false;

    // Animations are stopped before the comparison below; a jiggle still running could offset an
    // object and make an unchanged board look different.
    StillBoard(rt);
    std::vector<Piece*> pieces = BoardPieces(*ld);
    // A refused move leaves the board as it was: nothing to put back, and no rebuild to pay for.
    if (Matches(rt, objects, movers, snap, pieces)) {
        LoadMemory(pieces, movers);
        gm->currentBoardState = BoardState::play;
        return true;
    }
    // Parents first, then places: a child's local place means nothing under another parent.
    std::vector<bool> moved(tracked.size(), false);
    for (size_t i = 0; i < tracked.size(); ++i) {
        const BoardSnapshot::ObjectState& s = objects[i];
        if (s.parent == BoardSnapshot::kOutside) continue;
        engine::Transform& t = tracked[i]->GetTransform();
        engine::Transform* parent = s.parent == BoardSnapshot::kNoParent
                                        ? nullptr
                                        : &tracked[static_cast<size_t>(s.parent)]->GetTransform();
        if (t.Parent() != parent) {
            t.SetParent(parent, false);
            moved[i] = true;
        }
    }
    // This pass waits until the parents are set, since a sibling index is a place among the
    // children present at that moment.
    for (size_t i = 0; i < tracked.size(); ++i) {
        const BoardSnapshot::ObjectState& s = objects[i];
        engine::Object& o = *tracked[i];
        engine::Transform& t = o.GetTransform();
        if (moved[i] || t.SiblingIndex() != s.sibling) t.SetSiblingIndex(s.sibling);
        t.SetLocalPosition(s.position);
        t.SetLocalRotation(s.rotation);
        t.SetLocalScale(s.scale);
        if (o.ActiveSelf() != s.active) o.SetActive(s.active);
    }
    // Puts the snapshot's memory in place first, so that the rebuild does not run with the memory
    // of the board being left.
    LoadMemory(pieces, movers);
    for (size_t i = 0; i < ld->_currentSlideablePivots.size() && i < snap.sliders.size(); ++i) {
        if (SlidingSplineGroup* g = ld->_currentSlideablePivots[i].Get()) {
            BoardStateAccess::Load(*g, snap.sliders[i]);
        }
    }
    {
        // The rebuild's progress lines would come once a restore, thousands of times a search.
        std::vector<engine::LogLine> routine;
        {
            // The inner braces end the deferral before the loop below, so that lines above or
            // below Info level, such as warnings, are written out and not collected again. They
            // appear after the rebuild, in the order they came.
            engine::LogDeferral quiet(routine);
            gm->CalculateBoard();
        }
        for (const engine::LogLine& line : routine) {
            if (line.level != engine::LogLevel::Info) engine::Log::Write(line.level, line.text);
        }
    }
    // The rebuild resets the movers' move memory; a settled board may hold some of it.
    LoadMemory(pieces, movers);
    gm->currentBoardState = BoardState::play;
    return true;
}

// Pieces and memories are paired by index, so the caller must pass the list from BoardPieces. Gone
// pieces and those without a mover are passed over.
void BoardSnapshotter::LoadMemory(const std::vector<Piece*>& pieces,
                                  const std::vector<BoardSnapshot::MoverState>& movers) {
    for (size_t i = 0; i < pieces.size() && i < movers.size(); ++i) {
        PieceMover* m = pieces[i] != nullptr ? pieces[i]->GetComponent<PieceMover>() : nullptr;
        if (m != nullptr) BoardStateAccess::Load(*m, movers[i]);
    }
}

// Captures the objects afresh and compares them with the full state Restore has put together, not
// with the snapshot's short list of differences.
bool BoardSnapshotter::Matches(engine::Runtime& rt,
                               const std::vector<BoardSnapshot::ObjectState>& objects,
                               const std::vector<BoardSnapshot::MoverState>& movers,
                               const BoardSnapshot& snap, const std::vector<Piece*>& pieces) {
    std::vector<BoardSnapshot::ObjectState> now = CaptureObjects(rt);
    if (now.size() != objects.size()) return false;
    for (size_t i = 0; i < now.size(); ++i) {
        if (!Same(now[i], objects[i])) return false;
    }
    if (pieces.size() != movers.size()) return false;
    for (size_t i = 0; i < pieces.size(); ++i) {
        PieceMover* m = pieces[i] != nullptr ? pieces[i]->GetComponent<PieceMover>() : nullptr;
        if (m == nullptr) continue;
        // A mover still in motion never counts as a match, even if its saved memory is equal, so
        // such a board gets the full put-back.
        if (m->isMoving || !Same(BoardStateAccess::Save(*m), movers[i])) return false;
    }
    LevelDesigner* ld = rt.FindObjectOfType<LevelDesigner>(true);
    if (ld == nullptr || ld->_currentSlideablePivots.size() != snap.sliders.size()) return false;
    for (size_t i = 0; i < snap.sliders.size(); ++i) {
        SlidingSplineGroup* g = ld->_currentSlideablePivots[i].Get();
        if (g != nullptr && !Same(BoardStateAccess::Save(*g), snap.sliders[i])) return false;
    }
    return true;
}

void StillBoard(engine::Runtime& rt) {
    for (engine::Animator* a : rt.FindObjectsOfType<engine::Animator>(true)) a->StopAtRest();
}

void RestBoard(engine::Runtime& rt, float frameSeconds) {
    engine::TweenService& tweens = rt.Service<engine::TweenService>();
    // Turns the two seconds into a number of frames, rounded up: frames of 0.03 seconds give 66.7,
    // so at most 67 steps. The frame time must be above zero. The loop ends early once no tween is
    // active.
    const int limit = static_cast<int>(std::ceil(2.0f / frameSeconds));
    for (int frame = 0; frame < limit && tweens.ActiveCount() > 0; ++frame)
        rt.Step(1, frameSeconds);
    StillBoard(rt);
}

// Writes the special pieces in list order, then the plain ones grouped by kind, then the groups.
// The text is meant for comparing, and two boards are the same to a search when their texts are
// equal.
std::string BoardKey(engine::Runtime& rt, bool withMemory) {
    std::string out;
    LevelDesigner* ld = rt.FindObjectOfType<LevelDesigner>(true);
    if (ld == nullptr) return out;
    std::vector<Piece*> pieces = BoardPieces(*ld);
    // Plain pieces of one shape and size play alike wherever they stand, so which of them stands
    // where does not tell boards apart: their places are listed sorted, under their kind.
    std::map<std::string, std::vector<std::string>> alike;
    for (Piece* p : pieces) {
        if (p == nullptr) {
            out += "x;";
            continue;
        }
        std::string piece;
        const engine::Transform& t = p->GetTransform();
        glm::vec3 at = t.Position();
        Append(piece, Hundredths(at.x));
        Append(piece, Hundredths(at.y));
        // Counts quarter turns, so a full turn reads as none: 270 degrees gives 3, while 359.9
        // rounds to 4 and becomes 0, the same as 0.1.
        Append(piece, std::lround(t.EulerAngles().z / 90.0f) % 4);
        Append(piece, p->GetObject().ActiveInHierarchy());
        // What a later move may read of the last one; a settled board has mostly forgotten it.
        // Left out: the last move's heading and momentum, which every move sets afresh before it
        // reads them; which of the tracks through a point each corner stands on, which picks
        // only among tracks that lead on alike; and the chain the last move collected, which the
        // next chain search collects afresh. A search with them scrambled before every move
        // finds the same boards (the solver's test).
        const PieceMover* m = p->GetComponent<PieceMover>();
        if (withMemory && m != nullptr) {
            BoardSnapshot::MoverState memory = BoardStateAccess::Save(*m);
            Append(piece, std::lround(memory.previousMoveDirection));
            Append(piece, std::lround(memory.previousPointTurnDirection));
            Append(piece, static_cast<long>(memory.previousSplineType));
            Append(piece, memory.firstMove);
            Append(piece, memory.coupled);
            Append(piece, memory.isPerpendicular);
            Append(piece, memory.isHeadOfChain);
            Append(piece, memory.isMovePerpendicular);
        }
        // A locked piece, a bolt, a ring or a piece of another type matters individually, so it is
        // written in list order and not pooled with its like.
        const bool plain = p->pieceType == PieceType::normal && !p->isLocked && !p->isOctogonBolt &&
                           dynamic_cast<RingPiece*>(p) == nullptr;
        if (plain) {
            // A piece of shape 2 and size 1.0 by 0.5 has the kind 2,100,50, and two such pieces
            // that have swapped places give the same key.
            std::string kind;
            Append(kind, static_cast<long>(p->pieceShape));
            Append(kind, Hundredths(p->size.x));
            Append(kind, Hundredths(p->size.y));
            alike[kind].push_back(piece);
            continue;
        }
        out += piece;
        Append(out, static_cast<long>(p->pieceType));
        Append(out, p->slotEmpty);
        Append(out, p->isLocked);
        // A chain is told by the index of its first piece; an empty one adds nothing.
        if (p->currentChain && !p->currentChain->empty()) {
            Append(out, IndexOf(pieces, p->currentChain->front().Get()));
        }
        out += ';';
    }
    // The map yields kinds in sorted order and the places are sorted here, so the order of plain
    // pieces in the level's list leaves no trace in the text.
    for (auto& [kind, places] : alike) {
        std::sort(places.begin(), places.end());
        out += kind + ":";
        for (const std::string& place : places) out += place + ";";
    }
    for (const auto& g : ld->_currentRotationPivots) {
        if (!g) continue;
        // Whole degrees within one turn: an angle of 450 is written as 90, so extra full turns do
        // not make a new board.
        Append(out, std::lround(g->Angle()) % 360);
        Append(out, g->isUnlocked);
    }
    for (const auto& g : ld->_currentSlideablePivots) {
        if (!g) continue;
        glm::vec3 at = g->GetTransform().Position();
        Append(out, Hundredths(at.x));
        Append(out, Hundredths(at.y));
    }
    return out;
}

void ScrambleMemoryLeftOutOfKey(engine::Runtime& rt, unsigned salt) {
    LevelDesigner* ld = rt.FindObjectOfType<LevelDesigner>(true);
    if (ld == nullptr) return;
    for (Piece* p : BoardPieces(*ld)) {
        PieceMover* m = p != nullptr ? p->GetComponent<PieceMover>() : nullptr;
        if (m == nullptr) continue;
        // Advancing the salt for each mover gives neighbours different shifts: starting from 10,
        // the first mover uses 11 and turns its heading by 5, the second uses 12 and turns it by
        // 6.
        ++salt;
        BoardStateAccess::Scramble(*m, salt);
    }
}

}  // namespace torvy::drive
