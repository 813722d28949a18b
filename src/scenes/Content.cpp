/*
 * Keeps the run's one content object in a shared slot, filled on the first request and replaced
 * when another folder or a single level is put in force. The folder, slot and single-level flag
 * are function-local statics, created on first use, and change together in the Use functions.
 */
#include "scenes/Content.h"

#include "engine/audio/SoundBankWorker.h"
#include "engine/log/Log.h"
#include "engine/platform/RunStats.h"

namespace {

std::string& FolderInForce() {
    static std::string folder = TORVY_CONTENT_DIR;
    return folder;
}

std::shared_ptr<SceneContent>& Loaded() {
    static std::shared_ptr<SceneContent> content;
    return content;
}

bool& SingleLevelInForce() {
    static bool single = false;
    return single;
}

}  // namespace

SceneContent& SceneContent::Get() {
    return *Shared();
}

std::shared_ptr<SceneContent> SceneContent::Shared() {
    auto& content = Loaded();
    if (!content) {
        content = std::make_shared<SceneContent>();
        content->records = ContentLoader::LoadContent(FolderInForce());
        engine::RunStats::Mark("content");
        content->sounds = engine::SoundBankWorker::Take(FolderInForce() + "/sounds.json");
    }
    return content;
}

void SceneContent::UseFolder(std::string folder) {
    FolderInForce() = std::move(folder);
    // Only the slot lets go here; the old content lives on while a handle from Shared or Hold
    // remains.
    Loaded().reset();
    SingleLevelInForce() = false;
}

// Shared loads the folder first if nothing was read yet. The copy gets its own ownership from
// make_shared, so Hold on it keeps the copy alive, not the original.
void SceneContent::UseSingleLevel(const Level& level) {
    // A copy, so that a scene still holding the full content keeps its worlds.
    auto content = std::make_shared<SceneContent>(*Shared());
    World world;
    world.levels.push_back(level);
    content->records.worlds.worlds = {world};
    Loaded() = std::move(content);
    SingleLevelInForce() = true;
}

bool SceneContent::HoldsSingleLevel() {
    return SingleLevelInForce();
}

const std::string& SceneContent::Folder() {
    return FolderInForce();
}

engine::AudioClipPtr SceneContent::Clip(const std::string& name,
                                        const std::string& fieldName) const {
    engine::AudioClipPtr clip = sounds.Get(name);
    if (!clip || fieldName.empty() || fieldName == name) return clip;
    // The bank's clip is handed out as it is unless the field's name differs from its own.
    return clip->Renamed(fieldName);
}
