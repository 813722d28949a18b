/*
 * Finds the folder the stores live in and keeps the answer in one state object shared by the
 * functions below. A folder set through SetDataFolder wins; otherwise the per-user folder is
 * looked up on first need and remembered, failure included. PerUserSubfolder uses that same
 * remembered lookup but passes over the chosen folder. The generation number lets a store notice
 * that a folder was set since it last read.
 */
#include "engine/store/DataFolder.h"

#include <SDL_error.h>
#include <SDL_filesystem.h>
#include <SDL_stdinc.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>

#include "engine/core/Product.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

struct FolderState {
    std::filesystem::path chosen;
    // No value means not looked up yet; an empty path means the lookup failed, and it is not tried
    // again until SetDataFolder resets it.
    std::optional<std::filesystem::path> perUser;  // looked up once, empty on failure
    uint64_t generation = 0;
};

FolderState& State() {
    static FolderState state;
    return state;
}

// The folder SDL names from $XDG_DATA_HOME, or from $HOME when it is unset. An empty or relative
// $XDG_DATA_HOME counts as unset, as the XDG rules say; SDL would take it as it stands and put
// the stores at the file system's root or in the working folder.
std::filesystem::path FolderFromHome() {
    const char* home = std::getenv("HOME");
    std::string base = home != nullptr ? home : "";
    // The account database is the second source, so a run with HOME unset or relative can still
    // find a home folder.
    if (base.empty() || base.front() != '/') {
        if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir) {
            base = user->pw_dir;
        }
    }
    if (base.empty() || base.front() != '/') {
        Log::Error(
            "No per-user data folder (neither XDG_DATA_HOME nor HOME names one); settings "
            "and progress will not be kept.");
        return {};
    }
    // Made private to the player, as SDL makes them.
    std::filesystem::path folder(base);
    const Product& product = CurrentProduct();
    // mkdir makes one level at a time, so each part is created in turn: from /home/p come
    // /home/p/.local, then /home/p/.local/share, and so on. A level that already exists is fine.
    for (const std::string& part :
         {std::string(".local"), std::string("share"), product.organisation, product.application}) {
        folder /= part;
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            Log::Error(
                "No per-user data folder ({0}: {1}); settings and progress will not be "
                "kept.",
                folder.string(), std::strerror(errno));
            return {};
        }
    }
    // Joining an empty part adds a trailing slash, the form SDL_GetPrefPath also returns.
    return folder / "";
}

std::filesystem::path LookUpPerUserFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The test of the first character covers the empty string too, as that character is then the
    // terminator.
    if (xdg == nullptr || xdg[0] != '/') return FolderFromHome();
    const Product& product = CurrentProduct();
    char* path = SDL_GetPrefPath(product.organisation.c_str(), product.application.c_str());
    if (path == nullptr) {
        Log::Error("No per-user data folder ({0}); settings and progress will not be kept.",
                   SDL_GetError());
        return {};
    }
    std::filesystem::path folder(path);
    // SDL allocated the string and the caller must release it, which is possible here because the
    // path above holds its own copy.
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
    // Forgetting the lookup makes the next fallback read the environment afresh.
    state.perUser.reset();
    ++state.generation;
}

uint64_t DataFolderGeneration() {
    return State().generation;
}

std::filesystem::path PerUserSubfolder(const std::string& name) {
    FolderState& state = State();
    if (!state.perUser) state.perUser = LookUpPerUserFolder();
    if (state.perUser->empty()) return {};
    std::filesystem::path folder = *state.perUser / name;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        Log::Error("No save folder {0} ({1})", folder.string(), std::strerror(errno));
        return {};
    }
    struct stat info {};
    // mkdir reports EEXIST for a file or a link as well, so the kind must be checked. lstat
    // describes the link itself, but only while the path has no trailing slash, so the slash is
    // added at the return.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        Log::Error("No save folder {0}: something other than a folder stands there",
                   folder.string());
        return {};
    }
    return folder / "";
}

}  // namespace engine
