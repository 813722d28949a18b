// The outline of a track's tube and of a bead link as the player sees it, drawn offscreen with
// and without multisampling: where GL is software there is no multisampling, and the tubes'
// own fringe is all that keeps their edges from stair-stepping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <set>
#include <string>

#include "OffscreenWindow.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/curve/Spline.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingLayers.h"
#include "scenes/PieceTemplates.h"
#include "track/BeadLinkSpline.h"
#include "track/CustomSplineExtrude.h"
#include "track/SplineShapeCreator.h"

namespace tube_edge_pixels_test {
namespace {

using engine::Color;
using engine::Multisampling;

constexpr int kSize = 200;
const Color kBackground(0.1f, 0.1f, 0.3f, 1.0f);
const Color kTube(1.0f, 0.6f, 0.1f, 1.0f);

enum class Kind { Track, Link };

struct Case {
    const char* name;
    Kind kind;
    Multisampling multisampling;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class TubeEdgePixelsTest : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        std::string error;
        window = OpenOffscreenWindow(kSize, kSize, error, GetParam().multisampling);
        if (!window) GTEST_SKIP() << "no offscreen GL here: " << error;
        engine::SortingLayers::Define({"Splines", "Pieces"});
        camera = &AddMainCamera(rt, {0.0f, 0.0f}, 1.0f, kBackground);  // 100 pixels a unit
        rt.Service<engine::RenderSystem>().SetBackend(window);
    }
    void TearDown() override { CloseOffscreenWindow(rt, window); }

    // A straight track laid from a to b, as level building lays one.
    float Track(glm::vec3 a, glm::vec3 b) {
        engine::Object& track = rt.CreateObject("Spline");
        auto& holder = track.AddComponent<engine::SplineContainer>();
        engine::BezierKnot k0;
        k0.position = a;
        engine::BezierKnot k1;
        k1.position = b;
        holder.GetSpline().Add(k0);
        holder.GetSpline().Add(k1);
        CustomSplineExtrude* tube = SplineShapeCreator::ExtrudeSpline(
            &holder, engine::Material::Create("track", kTube), 0.08f, "Splines", 1);
        return tube->Radius();
    }

    // A link between two beads standing at a and b, set up as the bead chains set up theirs.
    float Link(glm::vec3 a, glm::vec3 b) {
        engine::Object& beadA = rt.CreateObject("Center Pivot");
        beadA.GetTransform().SetPosition(a);
        engine::Object& beadB = rt.CreateObject("Center Pivot");
        beadB.GetTransform().SetPosition(b);
        engine::Object* o =
            engine::Instantiate(PieceTemplates::BeadLink(), glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
        auto& link = *o->GetComponent<BeadLinkSpline>();
        link.beadA = &beadA;
        link.beadB = &beadB;
        link.SetUpSplineConnector(kTube);
        link.customSplineExtrude->SetRange({0.0f, 1.0f});
        link.UpdateSpline();
        return link.customSplineExtrude->Radius();
    }

    // How far (0..1) a pixel has gone from the background to the tube's colour.
    float Coverage(int x, int y) const {
        size_t at =
            (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) *
            4;
        // Red runs from 26 (background) to 255 (tube): the channel with the widest span.
        float red = image.rgba[at];
        return std::clamp((red - 255.0f * kBackground.x) / (255.0f * (kTube.x - kBackground.x)),
                          0.0f, 1.0f);
    }

    std::shared_ptr<engine::Window> window;
    engine::Runtime rt;
    engine::Camera* camera = nullptr;
    engine::PixelImage image;
};

TEST_P(TubeEdgePixelsTest, SlantedOutlineFadesThroughIntermediateCoverage) {
    const Case& c = GetParam();
    // A shallow slant: an aliased edge would run in long stairs of one or two colours.
    const glm::vec3 a(-0.8f, -0.3f, 0.0f);
    const glm::vec3 b(0.8f, 0.3f, 0.0f);
    float radius = c.kind == Kind::Track ? Track(a, b) : Link(a, b);
    rt.Step(1);
    ASSERT_TRUE(window->ReadPixels(image));
    EXPECT_EQ(window->Multisampled(), c.multisampling == Multisampling::On);
    engine::WritePng(image, std::string(TORVY_BINARY_DIR "/tube_edge_") + c.name + ".png");

    // Each pixel's centre by its distance from the tube's axis, over the middle of its length.
    const glm::vec2 along = glm::normalize(glm::vec2(b - a));
    const glm::vec2 across(-along.y, along.x);
    const float pixel = 2.0f / kSize;
    int inside = 0, outside = 0;
    std::set<int> levels[2];
    int soft[2] = {0, 0};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            glm::vec3 world = camera->ScreenToWorldPoint(
                {x + 0.5f, static_cast<float>(image.height - 1 - y) + 0.5f, 0.0f});
            glm::vec2 p = glm::vec2(world) - glm::vec2(a);
            float t = glm::dot(p, along) / glm::length(glm::vec2(b - a));
            if (t < 0.25f || t > 0.75f) continue;
            float d = glm::dot(p, across);
            float cover = Coverage(x, y);
            if (std::abs(d) < radius - 2.0f * pixel) inside += cover > 0.97f ? 0 : 1;
            if (std::abs(d) > radius + 2.0f * pixel) outside += cover < 0.03f ? 0 : 1;
            if (std::abs(std::abs(d) - radius) <= 1.5f * pixel && cover > 0.1f && cover < 0.9f) {
                int side = d > 0.0f ? 0 : 1;
                ++soft[side];
                levels[side].insert(static_cast<int>(cover * 10.0f));
            }
        }
    }
    EXPECT_EQ(inside, 0) << "the tube's body is solid";
    EXPECT_EQ(outside, 0) << "nothing bleeds beyond the edge";
    for (int side = 0; side < 2; ++side) {
        // Along a 0.8-unit stretch the edge crosses some 80 pixel columns; most show a blend.
        EXPECT_GT(soft[side], 40) << (side == 0 ? "upper" : "lower") << " edge";
        EXPECT_GE(levels[side].size(), 4u) << (side == 0 ? "upper" : "lower") << " edge";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TubeEdgePixelsTest,
    ::testing::Values(Case{"track_single_sample", Kind::Track, Multisampling::Off},
                      Case{"link_single_sample", Kind::Link, Multisampling::Off},
                      Case{"track_multisampled", Kind::Track, Multisampling::On},
                      Case{"link_multisampled", Kind::Link, Multisampling::On}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tube_edge_pixels_test
