/*
 * Keeps scenes as named builders and swaps the active one through a queue of load operations.
 * LoadScene and LoadSceneAsync only queue; each SceneActivation call advances the front operation
 * through preload, progress and activation. Activate does the swap, and LoadSceneImmediate reaches
 * it without the queue.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>

#include "engine/log/Log.h"

namespace engine {

SceneManager::SceneManager(Runtime& runtime) : RuntimeService(runtime) {}

SceneManager& SceneManager::Get() {
    return Runtime::Current().Service<SceneManager>();
}

// Registering a known name again replaces its builder but keeps its preload.
void SceneManager::Register(const std::string& name, Builder builder) {
    for (auto& e : scenes_) {
        if (e.name == name) {
            e.builder = std::move(builder);
            return;
        }
    }
    scenes_.push_back({name, std::move(builder), {}});
}

// A name that isn't registered is ignored, so Register must come first.
void SceneManager::SetPreload(const std::string& name, std::function<void()> preload) {
    for (auto& e : scenes_) {
        if (e.name == name) e.preload = std::move(preload);
    }
}

bool SceneManager::HasScene(const std::string& name) const {
    return std::any_of(scenes_.begin(), scenes_.end(),
                       [&](const Entry& e) { return e.name == name; });
}

void SceneManager::LoadScene(const std::string& name) {
    auto op = LoadSceneAsync(name);
    // Starting at 0.9 skips the climb: the scene activates on the first SceneActivation that finds
    // it at the front.
    if (op) op->progress_ = 0.9f;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    if (!HasScene(name)) {
        Log::Error("Scene \"{0}\" couldn't be loaded because it is not registered", name);
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName_ = name;
    pending_.push_back(op);
    return op;
}

void SceneManager::CancelLoad(const std::shared_ptr<AsyncOperation>& operation) {
    std::erase(pending_, operation);
}

void SceneManager::LoadSceneImmediate(const std::string& name) {
    if (!HasScene(name)) {
        Log::Error("Scene \"{0}\" couldn't be loaded because it is not registered", name);
        return;
    }
    Activate(name);
}

void SceneManager::SceneActivation() {
    if (pending_.empty()) return;
    // Loads are served one at a time, in the order asked.
    std::shared_ptr<AsyncOperation> op = pending_.front();
    if (!op->preloaded_) {
        op->preloaded_ = true;
        auto it = std::find_if(scenes_.begin(), scenes_.end(),
                               [&](const Entry& e) { return e.name == op->sceneName_; });
        if (it != scenes_.end() && it->preload) {
            // Runs a copy, since the preload may itself change scenes_ and so replace or move the
            // stored function.
            std::function<void()> preload = it->preload;
            preload();
        }
    }
    if (op->progress_ < 0.9f) {
        // With loadFrames 3 the step is 0.3: three calls reach 0.9 and the fourth activates.
        // Values below 1 count as 1.
        float step = 0.9f / static_cast<float>(std::max(loadFrames, 1));
        op->progress_ = std::min(0.9f, op->progress_ + step);
        // Snaps away rounding, which could otherwise cost one more frame.
        if (op->progress_ > 0.9f - 1e-4f) op->progress_ = 0.9f;
        return;
    }
    if (!op->allowSceneActivation) return;
    // Removed before the builder runs, so loads it queues line up behind those still waiting.
    pending_.erase(pending_.begin());
    Activate(op->sceneName_);
    op->progress_ = 1.0f;
    op->done_ = true;
}

void SceneManager::Activate(const std::string& name) {
    auto it = std::find_if(scenes_.begin(), scenes_.end(),
                           [&](const Entry& e) { return e.name == name; });
    // The name must be registered, which both callers have checked; the copy survives a builder
    // that registers scenes.
    Builder builder = it->builder;
    runtime_.UnloadScene(runtime_.ActiveSceneHandle());
    runtime_.SetActiveSceneHandle(nextHandle_++);
    activeName_ = name;
    {
        Runtime::BuildBatch batch(runtime_);
        builder();
    }
    // The inner block has closed the build batch by now, so listeners run after it.
    sceneLoaded.Invoke(name);
}

}  // namespace engine
