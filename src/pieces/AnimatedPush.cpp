// The celebration push of a piece: it drifts away from the middle of the screen while its body
// is thrown outward and spins. The piece is not put back; the next level removes it.
#include <glm/glm.hpp>

#include "engine/core/Random.h"
#include "engine/log/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "pieces/BoardController.h"
#include "pieces/LevelRegistries.h"
#include "pieces/Piece.h"
#include "pieces/PieceMover.h"
#include "track/BeadLinkSpline.h"

void PieceMover::AnimatedPush(float delay, engine::Ref<engine::Camera> cam) {
    Piece* p = piece.Get();
    engine::Object* center = p != nullptr ? p->centerPivot.Get() : nullptr;
    engine::Object* spin = p != nullptr ? p->spinPivot.Get() : nullptr;
    if (center == nullptr || spin == nullptr) {
        engine::Log::Warning("{0}: Assign centerPivot and spinPivot.", GetObject().name);
        return;
    }
    engine::Camera* camera = cam ? cam.Get() : engine::Camera::Main();
    if (camera == nullptr) return;

    engine::Transform& self = GetTransform();
    engine::Tweens::Kill(self);
    engine::Tweens::Kill(center->GetTransform());
    engine::Tweens::Kill(spin->GetTransform());

    glm::vec3 pos = self.Position();
    float depth = camera->WorldToScreenPoint(pos).z;
    glm::vec3 middle =
        camera->ScreenToWorldPoint({0.5f * static_cast<float>(engine::Screen::Width()),
                                    0.5f * static_cast<float>(engine::Screen::Height()), depth});
    glm::vec2 v(pos.x - middle.x, pos.y - middle.y);
    if (glm::dot(v, v) < 0.0001f) {
        // A piece at the very middle has no way out of its own; any way will do.
        glm::vec2 r = engine::Random::InsideUnitCircle();
        v = glm::dot(r, r) > 0.0f ? glm::normalize(r) : glm::vec2(1.0f, 0.0f);
    } else {
        v = glm::normalize(v);
    }

    // Drift: the links of every chain follow their beads on each step.
    engine::Ref<BoardController> gm = gameManager;
    engine::Tweens::Move(self, pos + glm::vec3(v, 0.0f) * driftSpeedUnitsPerSecond * driftDuration,
                         driftDuration)
        .SetEase(driftMoveEase)
        .SetDelay(delay)
        .OnUpdate([gm] {
            LevelRegistries* ld = gm ? gm->Registries() : nullptr;
            if (ld == nullptr) return;
            for (const engine::Ref<BeadLinkSpline>& link : ld->BeadLinks()) {
                if (BeadLinkSpline* l = link.Get()) l->UpdateSpline();
            }
        });

    // Body throw.
    float s = engine::Random::Range(minBurstUnits, maxBurstUnits);
    glm::vec3 u = self.InverseTransformDirection(glm::vec3(v, 0.0f));
    u = glm::length(u) > 0.00001f ? glm::normalize(u) : glm::vec3(0.0f);
    engine::Transform& ct = center->GetTransform();
    engine::Tweens::LocalMove(ct, ct.LocalPosition() + s * u, burstDuration)
        .SetEase(burstEaseCurve)
        .SetDelay(delay);

    // Spin, through the whole angle rather than the short way.
    float r = engine::Random::Value();
    float angle = engine::Random::Range(burstRotateMinDeg, burstRotateMaxDeg);
    if (r < 0.5f) angle = -angle;
    engine::Transform& st = spin->GetTransform();
    float z = st.LocalEulerAngles().z;
    engine::Sequence spinSequence = engine::Tweens::NewSequence();
    spinSequence.Append(engine::Tweens::LocalRotate(st, glm::vec3(0.0f, 0.0f, z + angle),
                                                    burstDuration + 2.0f,
                                                    engine::RotateMode::LongWay)
                            .SetEase(burstRotateEase)
                            .SetDelay(delay));
    spinSequence.SetTarget(st);
}
