#pragma once
// Lists every piece of the open scene in the log, for checking a level while it is built.
#include <string>

#include "engine/core/Runtime.h"

namespace engine {
class Transform;
}

class PieceDebugger : public engine::Component {
  public:
    void DebugAllPiecesInScene();
    // The names from the top of the hierarchy down to `t`, joined by "/".
    static std::string GetHierarchyPath(const engine::Transform& t);
};
