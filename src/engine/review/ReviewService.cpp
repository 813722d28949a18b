/*
 * Hands out review clients whose operations finish by frame count rather than by callback.
 * MakeClient asks the installed back end, or else the desktop one, for a client. The client's
 * calls return a ReviewOperation that already carries its outcome, which the caller sees once the
 * current runtime's frame reaches the stored one. Scripted clients take their answers from the
 * back end that made them and count their calls there.
 */
#include "engine/review/ReviewService.h"

#include "engine/core/Runtime.h"

namespace engine {
namespace {

// Without a runtime the frame is 0, so an operation made with a delay stays pending until a
// runtime has counted that far.
uint64_t CurrentFrame() {
    Runtime* rt = Runtime::CurrentOrNull();
    return rt != nullptr ? rt->GetClock().frame : 0;
}

class DesktopReviewClient : public ReviewClient {
  public:
    ReviewOperation RequestReviewFlow() override {
        return ReviewOperation::After(1, ReviewErrorCode::StoreAppNotFound);
    }
    ReviewOperation LaunchReviewFlow(const ReviewInfo&) override {
        return ReviewOperation::After(1, ReviewErrorCode::StoreAppNotFound);
    }
};

class ScriptedReviewClient : public ReviewClient {
  public:
    explicit ScriptedReviewClient(std::weak_ptr<ScriptedReviewBackend> backend)
        : backend_(std::move(backend)) {}

    ReviewOperation RequestReviewFlow() override {
        auto backend = backend_.lock();
        if (!backend) return ReviewOperation::After(1, ReviewErrorCode::ErrorRequestingFlow);
        ++backend->requests;
        const auto& s = backend->script;
        std::optional<ReviewInfo> info;
        // Flow numbers start at 1 and are counted per client; a failing request uses none up.
        if (s.request == ReviewErrorCode::NoError) info = ReviewInfo{++nextFlow_};
        return ReviewOperation::After(s.requestFrames, s.request, info);
    }
    ReviewOperation LaunchReviewFlow(const ReviewInfo&) override {
        auto backend = backend_.lock();
        if (!backend) return ReviewOperation::After(1, ReviewErrorCode::ErrorLaunchingFlow);
        ++backend->launches;
        return ReviewOperation::After(backend->script.launchFrames, backend->script.launch);
    }

  private:
    std::weak_ptr<ScriptedReviewBackend> backend_;
    uint64_t nextFlow_ = 0;
};

std::shared_ptr<ReviewBackend>& Installed() {
    static std::shared_ptr<ReviewBackend> backend;
    return backend;
}

}  // namespace

std::string_view ReviewErrorCodeName(ReviewErrorCode code) {
    switch (code) {
        case ReviewErrorCode::NoError:
            return "NoError";
        case ReviewErrorCode::ErrorRequestingFlow:
            return "ErrorRequestingFlow";
        case ReviewErrorCode::ErrorLaunchingFlow:
            return "ErrorLaunchingFlow";
        case ReviewErrorCode::StoreAppNotFound:
            return "StoreAppNotFound";
    }
    return "Unknown";
}

bool ReviewOperation::IsDone() const {
    return state_ == nullptr || CurrentFrame() >= state_->doneAtFrame;
}

// NoError is also the answer while the operation is pending, so check IsDone first.
ReviewErrorCode ReviewOperation::Error() const {
    if (state_ == nullptr) return ReviewErrorCode::ErrorRequestingFlow;
    return IsDone() ? state_->error : ReviewErrorCode::NoError;
}

std::optional<ReviewInfo> ReviewOperation::GetResult() const {
    if (state_ == nullptr || !IsDone() || state_->error != ReviewErrorCode::NoError) return {};
    return state_->result;
}

ReviewOperation ReviewOperation::After(int frames, ReviewErrorCode error,
                                       std::optional<ReviewInfo> result) {
    auto state = std::make_shared<State>();
    // Negative delays count as 0. Made at frame 10, a delay of 1 is done from frame 11 and a delay
    // of 0 at once.
    state->doneAtFrame = CurrentFrame() + static_cast<uint64_t>(frames < 0 ? 0 : frames);
    state->error = error;
    state->result = result;
    return ReviewOperation(std::move(state));
}

std::unique_ptr<ReviewClient> DesktopReviewBackend::MakeClient() {
    return std::make_unique<DesktopReviewClient>();
}

std::unique_ptr<ReviewClient> ScriptedReviewBackend::MakeClient() {
    ++clientsMade;
    // weak_from_this is empty unless a shared_ptr owns the back end, and the client would then
    // fail every call.
    return std::make_unique<ScriptedReviewClient>(weak_from_this());
}

namespace ReviewService {

ReviewBackend& Backend() {
    static DesktopReviewBackend desktop;
    if (const auto& b = Installed()) return *b;
    return desktop;
}

// Clients made earlier stay as they are, but a scripted one starts failing if this releases the
// last reference to its back end.
void SetBackend(std::shared_ptr<ReviewBackend> backend) {
    Installed() = std::move(backend);
}

std::unique_ptr<ReviewClient> MakeClient() {
    return Backend().MakeClient();
}

}  // namespace ReviewService

}  // namespace engine
