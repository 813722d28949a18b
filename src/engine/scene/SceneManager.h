#pragma once
// Scenes are builders registered by name. Loading replaces the active scene: its objects,
// routines and tweens end, then the new scene's builder runs as one build batch.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/input/Event.h"

namespace engine {

// Progress of an asynchronous load. Progress climbs to 0.9 while the scene loads; while
// activation is held it stays there, and it reaches 1 when the scene is active.
class AsyncOperation {
  public:
    float Progress() const { return progress_; }
    bool IsDone() const { return done_; }
    bool allowSceneActivation = true;

  private:
    friend class SceneManager;
    std::string sceneName_;
    bool preloaded_ = false;
    float progress_ = 0.0f;
    bool done_ = false;
};

class SceneManager : public RuntimeService {
  public:
    using Builder = std::function<void()>;

    explicit SceneManager(Runtime& runtime);

    static SceneManager& Get();

    void Register(const std::string& name, Builder builder);
    // Work a scene can do before its objects are built (reading its assets): an asynchronous
    // load runs it in its first loading frame, while the scene before it is still on screen.
    void SetPreload(const std::string& name, std::function<void()> preload);
    bool HasScene(const std::string& name) const;

    // Replaces the active scene at the end of this frame (or of the next, when called outside one).
    void LoadScene(const std::string& name);
    // Replaces the active scene now; for start-up and tests.
    void LoadSceneImmediate(const std::string& name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    // Drops a load that has not activated its scene; it never reports done.
    void CancelLoad(const std::shared_ptr<AsyncOperation>& operation);

    const std::string& ActiveSceneName() const { return activeName_; }

    // Listeners hear the name of each scene once it is active.
    Event<const std::string&> sceneLoaded;

    // Frames an asynchronous load takes to reach 0.9, so progress bars have something to show.
    int loadFrames = 3;

    void SceneActivation() override;

  private:
    void Activate(const std::string& name);

    struct Entry {
        std::string name;
        Builder builder;
        std::function<void()> preload;
    };
    std::vector<Entry> scenes_;
    std::vector<std::shared_ptr<AsyncOperation>> pending_;
    std::string activeName_;
    int nextHandle_ = 1;
};

}  // namespace engine
