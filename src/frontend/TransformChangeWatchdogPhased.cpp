/*
 * Samples the position at Update, at LateUpdate and at the end of the frame, in world and local
 * space, each space under its own flag. A routine started in Awake takes the last sample, compares
 * its z with the LateUpdate one and reports a difference.
 */
#include "frontend/TransformChangeWatchdogPhased.h"

#include <cmath>

#include "engine/core/StackTrace.h"
#include "engine/log/Log.h"

void TransformChangeWatchdogPhased::Awake() {
    StartRoutine(EndOfFrameProbe());
}

void TransformChangeWatchdogPhased::Update() {
    if (watchWorld) _uWorld = GetTransform().Position();
    if (watchLocal) _uLocal = GetTransform().LocalPosition();
}

void TransformChangeWatchdogPhased::LateUpdate() {
    if (watchWorld) _lWorld = GetTransform().Position();
    if (watchLocal) _lLocal = GetTransform().LocalPosition();
}

engine::Routine TransformChangeWatchdogPhased::EndOfFrameProbe() {
    for (;;) {
        // Waiting first puts the reading after LateUpdate, whose sample it is compared with.
        co_await engine::EndOfFrame{};
        if (watchWorld) _eWorld = GetTransform().Position();
        if (watchLocal) _eLocal = GetTransform().LocalPosition();
        // A drift up to epsilon stays silent: by default 0.00005 passes and 0.001 is reported.
        if (watchWorld && std::fabs(_lWorld.z - _eWorld.z) > epsilon) {
            Report("WORLD", _lWorld.z, _eWorld.z);
        }
        if (watchLocal && std::fabs(_lLocal.z - _eLocal.z) > epsilon) {
            Report("LOCAL", _lLocal.z, _eLocal.z);
        }
    }
}

void TransformChangeWatchdogPhased::Report(const char* space, float late, float endOfFrame) {
    engine::Log::Error("[{0}] {1} Z changed AFTER LateUpdate Late={2} -> EOF={3}\nSTACK:\n{4}",
                       GetObject().name, space, late, endOfFrame, engine::StackTraceText());
}
