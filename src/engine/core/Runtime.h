#pragma once
// The runtime owns every object of the running game and runs its frames:
//   time -> pending starts -> input and pointer events -> updates -> routine resumptions ->
//   tween updates -> late updates -> deferred destroys -> drawing -> end-of-frame routines ->
//   scene activation.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/routine/Routine.h"

namespace engine {

class Runtime;

// An engine module that lives as long as the runtime and takes part in the frame.
class RuntimeService {
  public:
    explicit RuntimeService(Runtime& runtime) : runtime_(runtime) {}
    virtual ~RuntimeService() = default;
    RuntimeService(const RuntimeService&) = delete;
    RuntimeService& operator=(const RuntimeService&) = delete;

    virtual void Input() {}
    virtual void Tweens() {}
    virtual void Draw() {}
    virtual void SceneActivation() {}
    // Real seconds until this service has work that changes what is shown (zero: next frame).
    virtual double SecondsUntilWork() const;
    // The objects of a scene are about to go (or have gone) with a replace-mode load.
    virtual void SceneUnloaded(int /*sceneHandle*/) {}

  protected:
    Runtime& runtime_;
};

// A template: a function that builds a fresh hierarchy and returns its root.
struct Prefab {
    std::string name;
    std::function<Object&()> build;
    explicit operator bool() const { return static_cast<bool>(build); }
};

class Runtime {
  public:
    static constexpr int kPersistentScene = -1;

    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static Runtime* CurrentOrNull();

    // --- Objects
    Object& CreateObject(std::string name = "Object");
    Object* Instantiate(const Prefab& prefab);
    Object* Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);
    Object* Instantiate(const Prefab& prefab, Transform* parent, bool worldPositionStays = false);
    // Takes effect after this frame's late updates; the target stays alive and findable until then.
    void Destroy(Object* object);
    void Destroy(Object* object, float seconds);
    void Destroy(Component* component);
    void DestroyImmediate(Object* object);
    void DestroyImmediate(Component* component);
    void DontDestroyOnLoad(Object* object);

    // Scene-wide searches in creation order (objects, then components in joining order).
    // An answer holds until an object or component comes or goes or an activity or parent
    // changes, so each is kept per type until then: a frame asks the same searches many times.
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const {
        struct Found {
            uint64_t runtime = 0, epoch = 0;
            T* hit = nullptr;
        };
        thread_local std::array<Found, 2> found;
        Found& f = found[includeInactive ? 1 : 0];
        if (f.runtime == id_ && f.epoch == Object::hierarchyEpoch_) return f.hit;
        T* hit = nullptr;
        for (const auto& o : objects_) {
            if (o->IsDestroyed() || (!includeInactive && !o->ActiveInHierarchy())) continue;
            if ((hit = o->GetComponent<T>()) != nullptr) break;
        }
        f = {id_, Object::hierarchyEpoch_, hit};
        return hit;
    }
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        struct Found {
            uint64_t runtime = 0, epoch = 0;
            std::vector<T*> hits;
        };
        thread_local std::array<Found, 2> found;
        Found& f = found[includeInactive ? 1 : 0];
        if (f.runtime == id_ && f.epoch == Object::hierarchyEpoch_) return f.hits;
        f.hits.clear();
        for (const auto& o : objects_) {
            if (o->IsDestroyed() || (!includeInactive && !o->ActiveInHierarchy())) continue;
            for (T* c : o->GetComponents<T>()) f.hits.push_back(c);
        }
        f.runtime = id_;
        f.epoch = Object::hierarchyEpoch_;
        return f.hits;
    }
    Object* FindObject(std::string_view name) const;
    std::vector<Object*> Objects(bool includeInactive = true) const;
    size_t ObjectCount() const;

    // Builds many objects as one: creation callbacks of everything added inside run together at
    // the end, after the builder has set the fields (as a loaded template or scene would).
    class BuildBatch {
      public:
        explicit BuildBatch(Runtime& runtime);
        ~BuildBatch();
        BuildBatch(const BuildBatch&) = delete;
        BuildBatch& operator=(const BuildBatch&) = delete;

      private:
        Runtime& runtime_;
    };

    // --- Frames
    void Frame(float rawDeltaSeconds);
    void Step(int frames = 1, float dt = 1.0f / 60.0f);
    // Real seconds until a frame could change anything without new input: zero while something
    // animates or waits frame by frame, infinity when only input can wake the game. The loop
    // sleeps this long at rest.
    double SecondsUntilNextWork();
    Clock& GetClock() { return clock_; }
    const Clock& GetClock() const { return clock_; }
    RoutineScheduler& Routines() { return routines_; }

    // --- Scenes
    int ActiveSceneHandle() const { return activeScene_; }
    void SetActiveSceneHandle(int handle) { activeScene_ = handle; }
    // Ends every object of the given scene at once, with their routines; services hear of it.
    void UnloadScene(int sceneHandle);

    // --- Services
    template <typename T>
    T& Service() {
        for (auto& s : services_) {
            if (s.type == typeid(T)) return static_cast<T&>(*s.service);
        }
        auto service = std::make_unique<T>(*this);
        T& ref = *service;
        services_.push_back({typeid(T), std::move(service)});
        return ref;
    }
    template <typename T>
    T* FindService() {
        for (auto& s : services_) {
            if (s.type == typeid(T)) return static_cast<T*>(s.service.get());
        }
        return nullptr;
    }

    bool IsQuitting() const { return quitting_; }
    // The game asked to end. Kept with the runtime, so a run that ends takes its request with
    // it and the next runtime (a test's, a relaunch's) starts without one.
    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

  private:
    friend class Object;
    friend class Component;

    // Tells runtimes apart for the searches' memory, even one made where another stood.
    static inline thread_local uint64_t lastId_ = 0;
    const uint64_t id_ = ++lastId_;

    // The components with an update (or late update) of their own, in creation order, as the
    // scene stood at the hierarchy's epoch and after the given number of starts.
    struct Updaters {
        uint64_t epoch = 0, starts = 0;
        std::vector<Component*> components;
    };
    std::array<Updaters, 2> updaters_;
    uint64_t starts_ = 0;

    void QueueAwake(Component* component);
    void ActivateComponent(Component& component);
    void QueueStart(Component& component);
    void RunPendingStarts();
    void RunUpdates(bool late);
    void RunDestroys();
    void DestroyComponentNow(Component& component);
    void Compact();
    template <typename Fn>
    void ForEachService(Fn fn) {
        for (size_t i = 0; i < services_.size(); ++i) fn(*services_[i].service);
    }

    struct ServiceEntry {
        std::type_index type;
        std::unique_ptr<RuntimeService> service;
    };

    Clock clock_;
    RoutineScheduler routines_{clock_};
    std::vector<std::unique_ptr<Object>> objects_;
    std::vector<Ref<Component>> pendingStarts_;
    std::vector<Ref<Component>> pendingAwakes_;
    std::vector<Ref<Object>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    struct TimedDestroy {
        Ref<Object> object;
        double due;
    };
    std::vector<TimedDestroy> timedDestroys_;
    std::vector<ServiceEntry> services_;
    Runtime* previous_ = nullptr;
    uint64_t nextSerial_ = 1;
    int buildDepth_ = 0;
    int activeScene_ = 0;
    bool needsCompaction_ = false;
    bool quitting_ = false;
    bool quitRequested_ = false;
};

// Shorthands on the current runtime, for game code.
Object& CreateObject(std::string name = "Object");
Object* Instantiate(const Prefab& prefab);
Object* Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation,
                    Transform* parent = nullptr);
Object* Instantiate(const Prefab& prefab, Transform* parent, bool worldPositionStays = false);
void Destroy(Object* object);
void Destroy(Object* object, float seconds);
void Destroy(Component* component);
void DestroyImmediate(Object* object);
void DestroyImmediate(Component* component);
void DontDestroyOnLoad(Object* object);
template <typename T>
T* FindObjectOfType(bool includeInactive = false) {
    return Runtime::Current().FindObjectOfType<T>(includeInactive);
}
template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return Runtime::Current().FindObjectsOfType<T>(includeInactive);
}

}  // namespace engine
