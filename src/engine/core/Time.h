#pragma once
// The frame clock. Game time is summed in double precision and waits compare against it with a
// small tolerance, so a 0.5 s wait at 60 Hz ends on frame 30 and not one frame late.
#include <chrono>
#include <cstdint>

namespace engine {

struct Clock {
    uint64_t frame = 0;
    double time = 0.0;  // scaled game clock
    double unscaledTime = 0.0;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float smoothDeltaTime = 0.0f;
    float timeScale = 1.0f;
    bool inFrame = false;

    // Real time: live from the steady clock, or advanced by hand in tests.
    bool manualRealtime = false;
    double manualRealtimeSeconds = 0.0;
    std::chrono::steady_clock::time_point startUp = std::chrono::steady_clock::now();

    double Realtime() const;
    // Moves the clock on by one frame of rawDelta unscaled seconds.
    void Advance(float rawDelta);

    static constexpr double kWaitTolerance = 1e-6;
};

// Read access for game code, to the clock of the current runtime.
namespace Time {
float DeltaTime();
float UnscaledDeltaTime();
float SmoothDeltaTime();
double GameTime();
double UnscaledTime();
double RealtimeSinceStartup();
uint64_t FrameCount();
float TimeScale();
void SetTimeScale(float scale);
}  // namespace Time

}  // namespace engine
