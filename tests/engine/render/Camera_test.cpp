/*
 * Checks the camera's conversions between screen pixels, viewport and world, and which camera
 * counts as the main one. The parameterised tests repeat the same checks over several screen
 * shapes and camera placements; the plain ones use numbers small enough to work out by hand.
 * Cameras take their pixel size and aspect from the shared Screen state, so a test reports a size
 * before converting, and both fixtures restore the defaults afterwards.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"

namespace engine {
namespace camera_test {
namespace {

// The tolerance is absolute and applies to each axis on its own. A failure is reported at these
// lines, not at the caller's, so the values printed have to identify the case.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The size is half the view's height in world units; the width follows from the screen's shape.
struct ScreenCase {
    const char* name;
    int width;
    int height;
    glm::vec3 cameraPosition;
    float size;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScreenCase; without it a failing case is printed as raw bytes.
void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.name;
}

class CameraScreenTest : public ::testing::TestWithParam<ScreenCase> {
  protected:
    void SetUp() override {
        const ScreenCase& c = GetParam();
        Screen::ReportSize(c.width, c.height);
        Object& o = rt.CreateObject("Main Camera");
        o.tag = "MainCamera";
        o.GetTransform().SetPosition(c.cameraPosition);
        camera = &o.AddComponent<Camera>();
        camera->orthographicSize = c.size;
    }
    void TearDown() override { Screen::ReportSize(Screen::kDefaultWidth, Screen::kDefaultHeight); }

    Runtime rt;
    // Points to the component added in SetUp to an object of the runtime above; the fixture never
    // deletes it.
    Camera* camera = nullptr;
};

TEST_P(CameraScreenTest, EdgesAndCentreMapToTheView) {
    const ScreenCase& c = GetParam();
    float w = static_cast<float>(c.width);
    float h = static_cast<float>(c.height);
    // Portrait: 5 * 540 / 960 = 2.8125, so with the camera at x = 0 the left edge lies at -2.8125
    // and the bottom at -5.
    float halfWidth = c.size * w / h;
    glm::vec3 p = c.cameraPosition;
    // The screen's z is the distance from the camera; depth 10 from z = -10 is the board plane.
    ExpectNear(camera->ScreenToWorldPoint({w / 2, h / 2, 10}), {p.x, p.y, p.z + 10}, 1e-4f);
    ExpectNear(camera->ScreenToWorldPoint({0, 0, 10}), {p.x - halfWidth, p.y - c.size, p.z + 10},
               1e-4f);
    // Screen y grows upward: the top row is the camera's y plus its orthographic size.
    ExpectNear(camera->ScreenToWorldPoint({w, h, 3}), {p.x + halfWidth, p.y + c.size, p.z + 3},
               1e-4f);
}

TEST_P(CameraScreenTest, ScreenToWorldAndBackRoundTrips) {
    const ScreenCase& c = GetParam();
    const glm::vec3 screens[] = {
        {0, 0, 10},
        {17.5f, 301.25f, 10},
        {static_cast<float>(c.width), 1, 0.5f},
        {static_cast<float>(c.width) * 0.3f, static_cast<float>(c.height), 42}};
    for (const glm::vec3& s : screens) {
        // This tolerance is in pixels and so looser than the world one: Square shows 2 units over
        // 600 pixels, which turns a world error of 0.000001 into 0.0003 pixels.
        ExpectNear(camera->WorldToScreenPoint(camera->ScreenToWorldPoint(s)), s, 2e-3f);
    }
    const glm::vec3 worlds[] = {{0, 0, 0}, {2, 3, 0}, {-4.5f, 7.25f, -0.4f}};
    for (const glm::vec3& world : worlds) {
        glm::vec3 screen = camera->WorldToScreenPoint(world);
        // The camera is not turned, so depth is a plain difference in z: from -10, a point at z =
        // -0.4 has depth 9.6.
        EXPECT_NEAR(screen.z, world.z - c.cameraPosition.z, 1e-4f);
        ExpectNear(camera->ScreenToWorldPoint(screen), world, 1e-4f);
    }
}

TEST_P(CameraScreenTest, ProjectionAgreesWithTheConversion) {
    glm::vec3 world(1.5f, -2.0f, 0.0f);
    glm::vec4 clip = camera->ViewProjectionMatrix() * glm::vec4(world, 1.0f);
    glm::vec3 viewport = camera->WorldToViewportPoint(world);
    // Clip space runs from -1 to 1 where the viewport runs from 0 to 1. In Portrait, x = 1.5 gives
    // viewport 0.5 + 1.5 / 5.625 = 0.7667 and clip 0.5333.
    EXPECT_NEAR(clip.x / clip.w, viewport.x * 2 - 1, 1e-4f);
    EXPECT_NEAR(clip.y / clip.w, viewport.y * 2 - 1, 1e-4f);
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Aspects, CameraScreenTest,
                         ::testing::Values(ScreenCase{"Portrait", 540, 960, {0, 0, -10}, 5},
                                           ScreenCase{"TallPhone", 1080, 2340, {2, 3, -10}, 6.4f},
                                           ScreenCase{
                                               "Landscape", 1920, 1080, {-3.5f, 1.25f, -10}, 8.4f},
                                           ScreenCase{"Square", 600, 600, {0, 0, -20}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Starts without a camera, which the first expectation of the main camera test depends on.
class CameraTest : public ::testing::Test {
  protected:
    void TearDown() override { Screen::ReportSize(Screen::kDefaultWidth, Screen::kDefaultHeight); }
    Runtime rt;
};

TEST_F(CameraTest, RotatedCameraConvertsInItsOwnFrame) {
    Screen::ReportSize(200, 100);
    Object& o = rt.CreateObject("Camera");
    o.GetTransform().SetEulerAngles({0, 0, 90});
    auto& cam = o.AddComponent<Camera>();
    // The view is now 4 units wide and 2 high, so pixel (200, 50) is (2, 0) in the camera's frame,
    // and the quarter turn takes that to (0, 2).
    cam.orthographicSize = 1;
    // Turned a quarter about z, the screen's right edge lies along world +y.
    ExpectNear(cam.ScreenToWorldPoint({200, 50, 5}), {0, 2, 5}, 1e-4f);
}

TEST_F(CameraTest, PerspectiveWidensWithDistance) {
    Screen::ReportSize(100, 100);
    Object& o = rt.CreateObject("Camera");
    auto& cam = o.AddComponent<Camera>();
    cam.orthographic = false;
    // Half of 90 degrees has a tangent of 1, so on a square screen the view reaches as far
    // sideways and upward as the point is distant: 4 units at depth 4.
    cam.fieldOfView = 90;
    ExpectNear(cam.ScreenToWorldPoint({100, 100, 1}), {1, 1, 1}, 1e-4f);
    ExpectNear(cam.ScreenToWorldPoint({100, 100, 4}), {4, 4, 4}, 1e-4f);
    ExpectNear(cam.WorldToScreenPoint({2, -2, 2}), {100, 0, 2}, 1e-3f);
}

TEST_F(CameraTest, MainPrefersTheTaggedCameraAndSkipsDisabledOnes) {
    EXPECT_EQ(Camera::Main(), nullptr);
    auto& first = rt.CreateObject("First").AddComponent<Camera>();
    Object& tagged = rt.CreateObject("Tagged");
    tagged.tag = "MainCamera";
    auto& main = tagged.AddComponent<Camera>();
    // The untagged camera was created first, so creation order alone would have picked it.
    EXPECT_EQ(Camera::Main(), &main);
    EXPECT_EQ(Camera::AllCameras(), (std::vector<Camera*>{&first, &main}));
    main.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &first);
    // Deactivating the object rules its camera out just as disabling the component does.
    first.GetObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    EXPECT_TRUE(Camera::AllCameras().empty());
}

}  // namespace
}  // namespace camera_test
}  // namespace engine
