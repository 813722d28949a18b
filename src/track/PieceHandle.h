#pragma once
// The piece on a waypoint or a track, as the track model holds it. The model lies below the
// pieces and never looks inside one: what the registry asks of an occupant (its type and shape,
// since an octogon slot keeps its waypoint) is the Occupant below, which Piece implements.
//
// To the pieces above, a handle reads as a weak handle to their Piece: it reads null once the
// piece is gone, and gives the Piece itself. It is made from a Piece (or a handle to one) where
// the Piece is known, so the track model only ever copies and compares handles.
#include <cstddef>
#include <type_traits>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "track/Enums.h"

class Piece;

class Occupant : public engine::Component {
  public:
    virtual PieceType OccupantType() const = 0;
    virtual PieceShape OccupantShape() const = 0;
};

class PieceHandle {
  public:
    PieceHandle() = default;
    PieceHandle(std::nullptr_t) {}
    template <typename P, typename = std::enable_if_t<std::is_convertible_v<P*, Piece*>>>
    PieceHandle(P* piece) : piece_(piece), occupant_(piece) {}
    template <typename P, typename = std::enable_if_t<std::is_convertible_v<P*, Piece*>>>
    PieceHandle(const engine::Ref<P>& piece) : piece_(piece), occupant_(piece.Get()) {}

    Piece* Get() const { return piece_.Get(); }
    Piece* operator->() const { return Get(); }
    Piece& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // The same piece, as the pieces keep it in their own lists and fields.
    operator const engine::Ref<Piece>&() const { return piece_; }
    // What the track model may ask of the piece; null once the piece is gone.
    const Occupant* AsOccupant() const { return Get() != nullptr ? occupant_ : nullptr; }

    bool operator==(const PieceHandle& other) const { return Get() == other.Get(); }
    bool operator==(const engine::Ref<Piece>& other) const { return Get() == other.Get(); }
    bool operator==(const Piece* other) const { return Get() == other; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

  private:
    engine::Ref<Piece> piece_;
    const Occupant* occupant_ = nullptr;
};
