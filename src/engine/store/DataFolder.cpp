#include "engine/store/DataFolder.h"

#include <SDL_error.h>
#include <SDL_filesystem.h>
#include <SDL_stdinc.h>

#include <optional>

#include "engine/log/Log.h"

namespace engine {
namespace {

struct FolderState {
    std::filesystem::path chosen;
    std::optional<std::filesystem::path> perUser;  // looked up once, empty on failure
    uint64_t generation = 0;
};

FolderState& State() {
    static FolderState state;
    return state;
}

std::filesystem::path LookUpPerUserFolder() {
    char* path = SDL_GetPrefPath("torvy", "Torvy");
    if (path == nullptr) {
        Log::Error("No per-user data folder ({0}); settings and progress will not be kept.",
                   SDL_GetError());
        return {};
    }
    std::filesystem::path folder(path);
    SDL_free(path);
    return folder;
}

}  // namespace

std::filesystem::path DataFolder() {
    FolderState& state = State();
    if (!state.chosen.empty()) return state.chosen;
    if (!state.perUser) state.perUser = LookUpPerUserFolder();
    return *state.perUser;
}

void SetDataFolder(std::filesystem::path folder) {
    FolderState& state = State();
    state.chosen = std::move(folder);
    state.perUser.reset();
    ++state.generation;
}

uint64_t DataFolderGeneration() {
    return State().generation;
}

}  // namespace engine
