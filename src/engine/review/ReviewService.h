#pragma once
// The app store's in-app review service, as a platform service. A caller makes a client, asks it
// for a review flow and then launches that flow; each step is an operation that the caller polls
// once a frame until it is done, then reads its error code (and, for a request, the review
// information that the launch needs). A launch that succeeds does not say whether a dialog was
// shown.
//
// The back end in force decides what the operations answer: the desktop one, the default, has no
// store and answers "store app not found" one frame after each request; the scripted one
// answers what a test or the driver set. Operations count frames of the runtime that was
// current when they were made, so they are done only as frames pass.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace engine {

enum class ReviewErrorCode {
    NoError = 0,
    ErrorRequestingFlow = 1,
    ErrorLaunchingFlow = 2,
    StoreAppNotFound = 3,
};

// The name the service gives a code, as the log texts show it.
std::string_view ReviewErrorCodeName(ReviewErrorCode code);

// What a successful request hands to the launch.
struct ReviewInfo {
    uint64_t flow = 0;
};

class ReviewOperation {
  public:
    struct State {
        uint64_t doneAtFrame = 0;
        ReviewErrorCode error = ReviewErrorCode::NoError;
        std::optional<ReviewInfo> result;
    };

    ReviewOperation() = default;
    explicit ReviewOperation(std::shared_ptr<State> state) : state_(std::move(state)) {}

    // An empty operation counts as done with a request error.
    bool IsDone() const;
    ReviewErrorCode Error() const;
    // The review information of a successful request; none before it is done or on an error.
    std::optional<ReviewInfo> GetResult() const;

    // Done after this many further frames of the current runtime (0: done at once).
    static ReviewOperation After(int frames, ReviewErrorCode error,
                                 std::optional<ReviewInfo> result = std::nullopt);

  private:
    std::shared_ptr<State> state_;
};

class ReviewClient {
  public:
    virtual ~ReviewClient() = default;
    virtual ReviewOperation RequestReviewFlow() = 0;
    virtual ReviewOperation LaunchReviewFlow(const ReviewInfo& info) = 0;
};

class ReviewBackend {
  public:
    virtual ~ReviewBackend() = default;
    virtual std::unique_ptr<ReviewClient> MakeClient() = 0;
};

// A desktop has no store: every request fails with StoreAppNotFound one frame later.
class DesktopReviewBackend : public ReviewBackend {
  public:
    std::unique_ptr<ReviewClient> MakeClient() override;
};

// Answers what it was told, for tests and the driver. The answers hold for every request and
// launch until changed; it counts what it was asked. Make it with std::make_shared: its clients
// hold it weakly, and a client that outlives it fails its requests.
class ScriptedReviewBackend : public ReviewBackend,
                              public std::enable_shared_from_this<ScriptedReviewBackend> {
  public:
    struct Script {
        ReviewErrorCode request = ReviewErrorCode::NoError;
        ReviewErrorCode launch = ReviewErrorCode::NoError;
        int requestFrames = 1;
        int launchFrames = 1;
    };
    Script script;
    int clientsMade = 0;
    int requests = 0;
    int launches = 0;

    std::unique_ptr<ReviewClient> MakeClient() override;
};

namespace ReviewService {

// The back end in force; the desktop one unless another was set.
ReviewBackend& Backend();
// Sets the back end for every client made from now on; null restores the desktop one.
void SetBackend(std::shared_ptr<ReviewBackend> backend);
// A new client of the back end in force.
std::unique_ptr<ReviewClient> MakeClient();

}  // namespace ReviewService

}  // namespace engine
