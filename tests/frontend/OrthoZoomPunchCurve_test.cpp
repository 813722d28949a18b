// The win's camera punch on a camera of size 5, stepped a millisecond a frame.
#include <cmath>

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Runtime.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "frontend/OrthoZoomPunchCurve.h"

namespace ortho_zoom_punch_curve_test {
namespace {

// Builds a rig with one orthographic camera under it and the punch component on a third object.
// The punch changes the camera's size and the rig's rotation, so tests read the size from cam and
// the roll from rig.
class Punch : public ::testing::Test {
  protected:
    Punch() {
        engine::Object& rigObject = rt.CreateObject("Rig");
        rig = &rigObject;
        engine::Object& camObject = rt.CreateObject("Camera");
        camObject.GetTransform().SetParent(&rigObject.GetTransform(), false);
        cam = &camObject.AddComponent<engine::Camera>();
        cam->orthographicSize = 5.0f;
        // The object's name matters: the warnings checked in the Unwired test begin with
        // "GameManager".
        punch = &rt.CreateObject("GameManager").AddComponent<OrthoZoomPunchCurve>();
        punch->worldCameras.emplace_back(cam);
        punch->cameraRig = rig;
    }
    // One frame per millisecond, so Ms(30) runs 30 frames and time can be read as a frame count.
    void Ms(int ms) { rt.Step(ms, 0.001f); }
    // The rig's roll about its own forward axis, in degrees.
    float Roll() {
        // Taking base out leaves the turn since the start. For a turn about z, z is the sine and w
        // the cosine of half the angle, hence the doubled atan2.
        glm::quat q = glm::inverse(base) * rig->GetTransform().LocalRotation();
        return glm::degrees(2.0f * std::atan2(q.z, q.w));
    }

    engine::Runtime rt;
    engine::Object* rig;
    engine::Camera* cam;
    OrthoZoomPunchCurve* punch;
    // Identity (glm takes w first); a test that turns the rig beforehand must set base to the same
    // rotation or Roll will include it.
    glm::quat base{1.0f, 0.0f, 0.0f, 0.0f};
};

TEST_F(Punch, DefaultCurves_ContractOvershootAndSettleWithARollEachWay) {
    // A start of 30 degrees shows that the roll is added to the rig's own rotation and that the
    // end goes back to it, not to zero.
    base = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1));
    rig->GetTransform().SetLocalRotation(base);
    ASSERT_TRUE(static_cast<bool>(punch->PlayPunch()));
    struct Sample {
        int ms;
        float size, roll;
    };
    // t = 0.12, 0.22, 0.45 and 0.8 of the quarter second.
    const Sample samples[] = {
        {30, 4.6f, -1.25f}, {55, 5.15f, 1.25f}, {112, 5.0f, 0.0f}, {200, 5.0f, 0.0f}};
    int now = 0;
    for (const Sample& s : samples) {
        // Sample times are counted from the start, so only the difference is stepped: 30, 25, 57
        // and 88 frames.
        Ms(s.ms - now);
        now = s.ms;
        EXPECT_NEAR(cam->orthographicSize, s.size, 0.01f) << s.ms << " ms";
        EXPECT_NEAR(Roll(), s.roll, 0.02f) << s.ms << " ms";
    }
    // This makes 260 ms, just past the 250 ms punch. The end must put back the recorded values
    // themselves, so the comparisons are exact.
    Ms(60);
    EXPECT_FALSE(punch->Punching());
    EXPECT_EQ(cam->orthographicSize, 5.0f);
    EXPECT_EQ(rig->GetTransform().LocalRotation(), base);
}

TEST_F(Punch, PunchDuringAPunch_CutsItOffAndReturnsToWhereItStood) {
    punch->PlayPunch();
    Ms(30);
    float reached = cam->orthographicSize;
    glm::quat reachedRoll = rig->GetTransform().LocalRotation();
    ASSERT_NEAR(reached, 4.6f, 0.01f);
    // The second punch records its base here, at 4.6 instead of 5, and returns to that; 300 ms is
    // enough for its whole run.
    punch->PlayPunch();
    Ms(300);
    EXPECT_FLOAT_EQ(cam->orthographicSize, reached) << "the new base is where the first stood";
    EXPECT_EQ(rig->GetTransform().LocalRotation(), reachedRoll);
}

TEST_F(Punch, DestroyedCamera_IsNeitherRecordedNorChanged) {
    engine::Object& goneObject = rt.CreateObject("Gone");
    auto& gone = goneObject.AddComponent<engine::Camera>();
    // The camera that is about to go stands first in the list, so the live one behind it is
    // reached only if the punch skips the dead reference and carries on.
    punch->worldCameras.emplace(punch->worldCameras.begin(), &gone);
    rt.DestroyImmediate(&goneObject);
    punch->PlayPunch();
    Ms(30);
    EXPECT_NEAR(cam->orthographicSize, 4.6f, 0.01f);
    Ms(300);
    EXPECT_EQ(cam->orthographicSize, 5.0f);
}

TEST_F(Punch, Unwired_WarnsAndMovesNothing) {
    engine::LogCapture log;
    // With the cameras still listed, the missing rig alone must stop the punch, and the returned
    // handle is empty because nothing was started.
    punch->cameraRig = {};
    EXPECT_FALSE(static_cast<bool>(punch->PlayPunch()));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "GameManager: cameraRig not assigned (parent of world cameras)."));
    // Now both are missing, and the empty camera list must be reported even though the rig is
    // unassigned as well.
    punch->worldCameras.clear();
    EXPECT_FALSE(static_cast<bool>(punch->PlayPunch()));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "GameManager: No world cameras assigned."));
    Ms(100);
    EXPECT_EQ(cam->orthographicSize, 5.0f);
}

}  // namespace
}  // namespace ortho_zoom_punch_curve_test
