#include "engine/core/Time.h"

#include <algorithm>

#include "engine/core/Runtime.h"

namespace engine {

double Clock::Realtime() const {
    if (manualRealtime) return manualRealtimeSeconds;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - startUp).count();
}

void Clock::Advance(float rawDelta) {
    rawDelta = std::max(rawDelta, 0.0f);
    ++frame;
    unscaledDeltaTime = rawDelta;
    deltaTime = rawDelta * timeScale;
    unscaledTime += rawDelta;
    time += deltaTime;
    if (manualRealtime) manualRealtimeSeconds += rawDelta;
    // Smoothed frame time: the raw step clamped to [1 ms, 100 ms] (so a stall does not fling
    // pieces), then an exponential average with weight 0.2 on the new step. The first frame
    // seeds the average, so a steady 60 Hz reads exactly 1/60.
    float clamped = std::clamp(rawDelta, 0.001f, 0.1f);
    if (frame == 1) {
        smoothDeltaTime = clamped;
    } else {
        smoothDeltaTime += 0.2f * (clamped - smoothDeltaTime);
    }
}

namespace Time {
float DeltaTime() {
    return Runtime::Current().GetClock().deltaTime;
}
float UnscaledDeltaTime() {
    return Runtime::Current().GetClock().unscaledDeltaTime;
}
float SmoothDeltaTime() {
    return Runtime::Current().GetClock().smoothDeltaTime;
}
double GameTime() {
    return Runtime::Current().GetClock().time;
}
double UnscaledTime() {
    return Runtime::Current().GetClock().unscaledTime;
}
double RealtimeSinceStartup() {
    return Runtime::Current().GetClock().Realtime();
}
uint64_t FrameCount() {
    return Runtime::Current().GetClock().frame;
}
float TimeScale() {
    return Runtime::Current().GetClock().timeScale;
}
void SetTimeScale(float scale) {
    Runtime::Current().GetClock().timeScale = std::max(scale, 0.0f);
}
}  // namespace Time

}  // namespace engine
