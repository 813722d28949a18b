#include "pieces/LoopGuard.h"

#include <string>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"

namespace {
// Real time since start-up, read live, or zero with no runtime (nothing can stall then).
float Now() {
    if (engine::Runtime::CurrentOrNull() == nullptr) return 0.0f;
    return static_cast<float>(engine::Time::RealtimeSinceStartup());
}
}  // namespace

LoopGuard::LoopGuard(float seconds, int maxIterations)
    : _deadline(Now() + seconds), _maxIterations(maxIterations) {}

bool LoopGuard::Tick(const char* label) {
    ++_iter;
    const float now = Now();
    if (_iter <= _maxIterations && now <= _deadline) return true;
    std::string where = label != nullptr ? std::string(" in ") + label : std::string();
    engine::Log::Error("LoopGuard tripped{0}: iters={1}, time={2}", where, _iter, now);
    return false;
}
