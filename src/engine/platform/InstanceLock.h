#pragma once
// One running game per save folder. Two instances on one folder would each save their own copy
// of the stores over the other's and lose progress, so the game holds an exclusive lock on a
// file in the data folder for as long as it runs. The lock belongs to the process: the system
// drops it when the process ends, however it ends, so a crash never leaves the folder locked.
#include <filesystem>
#include <string>

namespace engine::InstanceLock {

// The lock file in the data folder: the product's command, then ".lock".
std::string FileName();

enum class Result {
    Held,            // this process holds the lock from now to its end
    AlreadyRunning,  // another process holds it
    Unavailable,     // no folder, or the lock file cannot be made: run unguarded (logged)
};

// Takes the lock on `folder`. Holding it again from the same process is Held.
Result Acquire(const std::filesystem::path& folder);

}  // namespace engine::InstanceLock
