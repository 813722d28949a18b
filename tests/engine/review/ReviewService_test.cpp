/*
 * Steps a runtime frame by frame to check when review operations finish and with which error. Each
 * test creates its own Runtime and sets the backend through the static SetBackend before it makes
 * a client. A launch takes the result of a successful request, so the two operations run in that
 * order.
 */
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/review/ReviewService.h"

namespace engine {
namespace review_service_test {
namespace {

TEST(ReviewService, Desktop_AnswersStoreNotFoundAFrameLater) {
    Runtime rt;
    ReviewService::SetBackend(nullptr);
    auto client = ReviewService::MakeClient();
    ReviewOperation request = client->RequestReviewFlow();
    EXPECT_FALSE(request.IsDone());
    rt.Step();
    ASSERT_TRUE(request.IsDone());
    EXPECT_EQ(request.Error(), ReviewErrorCode::StoreAppNotFound);
    // The number is pinned as well as the name, so renumbering the enum fails here.
    EXPECT_EQ(static_cast<int>(request.Error()), 3);
    EXPECT_FALSE(request.GetResult().has_value());
    EXPECT_EQ(ReviewErrorCodeName(request.Error()), "StoreAppNotFound");
}

TEST(ReviewService, Scripted_AnswersWhatItWasToldAfterItsFrames) {
    Runtime rt;
    auto backend = std::make_shared<ScriptedReviewBackend>();
    ReviewService::SetBackend(backend);
    struct Case {
        ReviewErrorCode request, launch;
        int requestFrames, launchFrames;
    };
    const Case cases[] = {
        {ReviewErrorCode::NoError, ReviewErrorCode::NoError, 1, 1},
        {ReviewErrorCode::NoError, ReviewErrorCode::ErrorLaunchingFlow, 3, 5},
        {ReviewErrorCode::ErrorRequestingFlow, ReviewErrorCode::NoError, 0, 1},
    };
    for (const Case& c : cases) {
        backend->script = {c.request, c.launch, c.requestFrames, c.launchFrames};
        auto client = ReviewService::MakeClient();
        ReviewOperation request = client->RequestReviewFlow();
        int frames = 0;
        while (!request.IsDone()) {
            rt.Step();
            ++frames;
        }
        // With 0 request frames the operation must be done before any step, so the loop above does
        // not run.
        EXPECT_EQ(frames, c.requestFrames);
        EXPECT_EQ(request.Error(), c.request);
        EXPECT_EQ(request.GetResult().has_value(), c.request == ReviewErrorCode::NoError);
        if (!request.GetResult()) continue;
        ReviewOperation launch = client->LaunchReviewFlow(*request.GetResult());
        frames = 0;
        while (!launch.IsDone()) {
            rt.Step();
            ++frames;
        }
        EXPECT_EQ(frames, c.launchFrames);
        EXPECT_EQ(launch.Error(), c.launch);
    }
    // All three cases request, but the third fails there and skips its launch, which leaves two
    // launches.
    EXPECT_EQ(backend->requests, 3);
    EXPECT_EQ(backend->launches, 2);
    // The backend is static and not tied to this Runtime, so it is cleared for later tests.
    ReviewService::SetBackend(nullptr);
}

}  // namespace
}  // namespace review_service_test
}  // namespace engine
