#pragma once
// Copies of a piece template that carry the configuration of a live piece and its mover: the
// locator of the bead-chain walk.
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"

class Piece;
class PieceMover;

class PieceFactoryWithPivot {
  public:
    // The copy, its mover and its piece, observed: the scene owns them.
    struct Result {
        engine::Ref<engine::Object> gameObject;
        engine::Ref<PieceMover> pieceMover;
        engine::Ref<Piece> piece;
        // The copy's transform; null once the copy is gone.
        engine::Transform* transform() const {
            engine::Object* o = gameObject.Get();
            return o != nullptr ? &o->GetTransform() : nullptr;
        }
    };

    // A copy of the template whose mover and piece take the source's fields, except the links
    // that tie a mover, a piece and a pivot together.
    static Result InstantiateLikeWithPivot(PieceMover* sourcePM, const engine::Prefab& templ,
                                           glm::vec3 position, glm::quat rotation);

    // Field-wise, shallow: lists of shared objects and references point at the same targets.
    // Fields named in skipNames (compared exactly) stay as they are. Besides the fields, the
    // component's enabled flag and its object's name and tag are copied.
    static void CopyMembers(const PieceMover* src, PieceMover* dst,
                            const std::vector<std::string>& skipNames = {});
    static void CopyMembers(const Piece* src, Piece* dst,
                            const std::vector<std::string>& skipNames = {});

    // Every field CopyMembers copies, by name. Each data member of the class is either here or
    // in the matching ...Left list, which names the fields a copy deliberately does not take; a
    // test holds both lists against the class's declaration.
    template <class T>
    struct CopiedField {
        const char* name;
        void (*copy)(const T& src, T& dst);
    };
    static const std::vector<CopiedField<PieceMover>>& MoverFields();
    static const std::vector<std::string_view>& MoverFieldsLeft();
    static const std::vector<CopiedField<Piece>>& PieceFields();
    static const std::vector<std::string_view>& PieceFieldsLeft();
};
