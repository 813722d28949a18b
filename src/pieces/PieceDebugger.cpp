/*
 * Logs how many pieces were found, then the name, serial number and hierarchy path of each one
 * still alive.
 */
#include "pieces/PieceDebugger.h"

#include <vector>

#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"
#include "pieces/Piece.h"

void PieceDebugger::DebugAllPiecesInScene() {
    std::vector<Piece*> pieces = engine::FindObjectsOfType<Piece>(true);
    engine::Log::Info("==== ALL PIECES IN SCENE ({0}) ====", pieces.size());
    // One scene is loaded at a time, and pieces never outlive theirs.
    const std::string& scene = engine::SceneManager::Get().ActiveSceneName();
    for (Piece* piece : pieces) {
        // The count is logged before this test, so it can exceed the number of lines that follow.
        if (piece == nullptr || piece->IsDestroyed()) continue;
        engine::Object& object = piece->GetObject();
        engine::Log::Info("[SCENE PIECE] {0} | ID: {1} | Path: {2} | Scene: {3}", object.name,
                          object.Serial(), GetHierarchyPath(object.GetTransform()), scene);
    }
}

// Climbs from t and puts each parent in front: Dot becomes Body/Dot, then Ring/Body/Dot.
std::string PieceDebugger::GetHierarchyPath(const engine::Transform& t) {
    std::string path = t.GetObject().name;
    for (const engine::Transform* up = t.Parent(); up != nullptr; up = up->Parent()) {
        path = up->GetObject().name + "/" + path;
    }
    return path;
}
