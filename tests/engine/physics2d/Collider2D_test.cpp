/*
 * Checks point hits on box and circle colliders, asked directly and through the physics service,
 * and then the enter and exit events that a step sends to both objects of an overlapping pair. The
 * hit cases pass world points to each collider, so they cover offset, turn and scale without a
 * step. The trigger test moves one object, steps the runtime and reads a log shared by the
 * handlers on both objects.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/physics2d/Collider2D.h"

namespace collider2d_test {
namespace {

TEST(Collider2D, PointHitTests) {
    engine::Runtime rt;
    engine::Object& boxObj = rt.CreateObject("Box");
    auto& box = boxObj.AddComponent<engine::BoxCollider2D>();
    // Position plus offset puts the centre at x 11, so the box spans x 10 to 12 and y -0.5 to 0.5.
    box.size = {2, 1};
    box.offset = {1, 0};
    boxObj.GetTransform().SetPosition({10, 0, 0});
    engine::Object& turned = rt.CreateObject("Turned");
    auto& tbox = turned.AddComponent<engine::BoxCollider2D>();
    tbox.size = {2, 1};
    turned.GetTransform().SetLocalEulerAngles({0, 0, 90});
    // The scale stretches the box along its own x before the turn, so the long side lies along the
    // world's y, from -2 to 2.
    turned.GetTransform().SetLocalScale({2, 1, 1});
    engine::Object& circleObj = rt.CreateObject("Circle");
    auto& circle = circleObj.AddComponent<engine::CircleCollider2D>();
    // 0.5 times 3 gives 1.5 in every direction: the point 1.5 above the centre is on the edge and
    // counts, the one 1.6 to the right misses.
    circle.radius = 0.5f;
    circleObj.GetTransform().SetLocalScale({1, 3, 1});  // the larger scale wins
    circleObj.GetTransform().SetPosition({-10, 0, 0});

    struct Case {
        const engine::Collider2D* collider;
        glm::vec2 point;
        bool hit;
    } cases[] = {
        {&box, {11, 0}, true},     {&box, {12, 0.5f}, true},  // edge counts
        {&box, {9.9f, 0}, false},  {&box, {11, 0.6f}, false},    {&tbox, {0, 1.9f}, true},
        {&tbox, {0.4f, 0}, true},  // 4 tall, 1 wide after the turn
        {&tbox, {1.9f, 0}, false}, {&circle, {-10, 1.5f}, true}, {&circle, {-8.4f, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.collider->OverlapPoint(c.point), c.hit)
            << c.collider->GetObject().name << " at " << c.point.x << "," << c.point.y;
    }
    // Disabled colliders are left out of queries.
    auto& physics = rt.Service<engine::Physics2D>();
    EXPECT_EQ(physics.OverlapPoint({11, 0}), &box);
    box.SetEnabled(false);
    EXPECT_EQ(physics.OverlapPoint({11, 0}), nullptr);
}

class TriggerLog : public engine::Component, public engine::TriggerHandler2D {
  public:
    explicit TriggerLog(std::vector<std::string>* log) : log_(log) {}
    void OnTriggerEnter2D(engine::Collider2D& other) override {
        log_->push_back(GetObject().name + " enter " + other.GetObject().name);
    }
    void OnTriggerExit2D(engine::Collider2D& other) override {
        log_->push_back(GetObject().name + " exit " + other.GetObject().name);
    }

  private:
    std::vector<std::string>* log_;
};

TEST(Collider2D, TriggerOverlap_BeginsAndEndsOnBothObjects) {
    engine::Runtime rt;
    std::vector<std::string> log;
    engine::Object& goal = rt.CreateObject("Goal");
    goal.AddComponent<engine::CircleCollider2D>().isTrigger = true;
    goal.AddComponent<TriggerLog>(&log);
    engine::Object& ring = rt.CreateObject("Ring");
    ring.AddComponent<engine::BoxCollider2D>();
    ring.AddComponent<TriggerLog>(&log);
    engine::Object& wall = rt.CreateObject("Wall");
    wall.AddComponent<engine::BoxCollider2D>();  // two solids never trigger
    wall.GetTransform().SetPosition({5, 0, 0});
    ring.GetTransform().SetPosition({3, 0, 0});
    rt.Step();
    EXPECT_TRUE(log.empty());

    // Touching is not overlapping: a unit box one unit from a half-unit circle's centre.
    ring.GetTransform().SetPosition({1, 0, 0});
    rt.Step();
    EXPECT_TRUE(log.empty());

    // The second step shows that an overlap that goes on is reported once, when it begins.
    ring.GetTransform().SetPosition({0.5f, 0, 0});
    rt.Step();
    rt.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"Goal enter Ring", "Ring enter Goal"}));
    log.clear();
    // The ring now spans x 4 to 5 and overlaps the wall, which starts at 4.5. Neither is a
    // trigger, so only the exits from the goal are logged.
    ring.GetTransform().SetPosition({4.5f, 0, 0});
    rt.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"Goal exit Ring", "Ring exit Goal"}));
}

}  // namespace
}  // namespace collider2d_test
