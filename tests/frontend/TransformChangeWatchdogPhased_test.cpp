// The transform watchdog against an object that something moves between the late update and
// the end of the frame, and puts back at the next update.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Runtime.h"
#include "engine/log/Log.h"
#include "frontend/TransformChangeWatchdogPhased.h"

namespace transform_change_watchdog_phased_test {
namespace {

// Moves its object's local position by `offset` at the end of every frame and puts it back at
// the next update. Made before the watchdog, its end-of-frame step runs before the probe's.
class LateMover : public engine::Component {
  public:
    glm::vec3 offset{0.0f};

  protected:
    void Awake() override { StartRoutine(Move()); }
    void Update() override { GetTransform().SetLocalPosition(glm::vec3(0.0f)); }

  private:
    engine::Routine Move() {
        for (;;) {
            co_await engine::EndOfFrame{};
            GetTransform().SetLocalPosition(offset);
        }
    }
};

struct WatchCase {
    const char* name;
    glm::vec3 offset;
    bool moveParent;  // the mover moves the watched object's parent
    int worldErrors, localErrors;
};

TEST(TransformChangeWatchdogPhased, ReportsOnlyDepthChangesBeyondEpsilonInTheSpaceThatChanged) {
    const WatchCase cases[] = {
        {"exactly epsilon", {0.0f, 0.0f, 0.0001f}, false, 0, 0},
        {"twice epsilon", {0.0f, 0.0f, 0.0002f}, false, 3, 3},
        {"x and y only", {5.0f, -3.0f, 0.0f}, false, 0, 0},
        {"parent depth", {0.0f, 0.0f, 0.5f}, true, 3, 0},
    };
    for (const WatchCase& c : cases) {
        engine::Runtime rt;
        engine::Object& parent = rt.CreateObject("Parent");
        engine::Object& watched = rt.CreateObject("Watched");
        watched.GetTransform().SetParent(&parent.GetTransform(), false);
        LateMover& mover = (c.moveParent ? parent : watched).AddComponent<LateMover>();
        mover.offset = c.offset;
        watched.AddComponent<TransformChangeWatchdogPhased>();
        engine::LogCapture log;
        rt.Step(3);
        int world = 0, local = 0;
        for (const engine::LogLine& line : log.Lines()) {
            if (line.level != engine::LogLevel::Error) continue;
            if (line.text.rfind("[Watched] WORLD Z changed AFTER LateUpdate", 0) == 0) ++world;
            if (line.text.rfind("[Watched] LOCAL Z changed AFTER LateUpdate", 0) == 0) ++local;
        }
        EXPECT_EQ(world, c.worldErrors) << c.name;
        EXPECT_EQ(local, c.localErrors) << c.name;
    }
}

TEST(TransformChangeWatchdogPhased, Error_GivesBothValuesThenTheStack) {
    engine::Runtime rt;
    engine::Object& parent = rt.CreateObject("Parent");
    parent.AddComponent<LateMover>().offset = {0.0f, 0.0f, 0.25f};
    engine::Object& watched = rt.CreateObject("Watched");
    watched.GetTransform().SetParent(&parent.GetTransform(), false);
    auto& watchdog = watched.AddComponent<TransformChangeWatchdogPhased>();
    watchdog.watchLocal = false;
    engine::LogCapture log;
    rt.Step(1);
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 1);
    const std::string& text = log.Lines().front().text;
    const std::string head =
        "[Watched] WORLD Z changed AFTER LateUpdate Late=0 -> EOF=0.25\nSTACK:\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_GT(text.size(), head.size()) << "no stack after the values";
    // The probe stops with its object, though the parent goes on moving.
    watched.SetActive(false);
    rt.Step(2);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
}

}  // namespace
}  // namespace transform_change_watchdog_phased_test
