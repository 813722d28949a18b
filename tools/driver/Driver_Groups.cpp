// The driver's track-group commands: a turn is a press on the disc, a drag around its centre
// and a release; a slide is a press on the box, a drag along its axis and a release. Both go
// through the pointer events a finger would send.
#include <cmath>
#include <string>

#include "driver/Driver.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/PointerEvents.h"
#include "game/LevelDesigner.h"
#include "pieces/Piece.h"
#include "pieces/RotatableSplineGroup.h"
#include "pieces/SlidingSplineGroup.h"

namespace torvy::drive {
namespace {

using nlohmann::json;

json Fail(const std::string& error) {
    return json{{"ok", false}, {"error", error}};
}

json Vec(const glm::vec3& v) {
    return json::array({v.x, v.y, v.z});
}

// On false, out keeps its old value. Only JSON integers pass: 2 does, 2.0 and "2" do not.
bool WholeNumber(const json& args, const char* name, int& out) {
    auto it = args.find(name);
    if (it == args.end() || !it->is_number_integer()) return false;
    out = it->get<int>();
    return true;
}

// Takes integers as well as floats, so 90 and 90.5 are both good.
bool Number(const json& args, const char* name, float& out) {
    auto it = args.find(name);
    if (it == args.end() || !it->is_number()) return false;
    out = it->get<float>();
    return true;
}

// Whether a press at this screen point reaches the group rather than a piece on it.
bool PressReaches(engine::Runtime& rt, glm::vec2 screen, const engine::Object& group) {
    std::vector<engine::Object*> hits = rt.Service<engine::PointerEvents>().RaycastAll(screen);
    if (hits.empty()) return false;
    // Only the first hit counts, and it is traced to the object that would handle the press. A
    // piece lying over the group with a handler of its own therefore makes this false, since the
    // press would go to the piece.
    return engine::PointerEvents::FindHandler<engine::PointerDownHandler>(hits.front()) == &group;
}

// Rings are given as the word "ring" and other pieces by their index in _currentPieces, so the
// array can mix both, as in ["ring", 3]. A piece found in neither way is left out.
json PieceNames(const LevelDesigner& ld, const SplineGroup& group) {
    json names = json::array();
    for (const engine::Ref<Piece>& ref : group.registeredPieces) {
        const Piece* p = ref.Get();
        if (p == nullptr) continue;
        if (dynamic_cast<const RingPiece*>(p) != nullptr) {
            names.push_back("ring");
            continue;
        }
        for (size_t i = 0; i < ld._currentPieces.size(); ++i) {
            if (ld._currentPieces[i].Get() == p) names.push_back(static_cast<int>(i));
        }
    }
    return names;
}

}  // namespace

// Turning groups come first, then sliding ones. Turn and Slide count within their own kind: with
// two turning groups and one sliding group, the slider is entry 2 here but "group" 0 for Slide.
json Driver::Groups() {
    json list = json::array();
    LevelDesigner* ld = Runtime().FindObjectOfType<LevelDesigner>();
    if (ld == nullptr) return list;
    for (const engine::Ref<RotatableSplineGroup>& ref : ld->_currentRotationPivots) {
        const RotatableSplineGroup* g = ref.Get();
        if (g == nullptr) continue;
        list.push_back({{"kind", "turning"},
                        {"pos", Vec(g->GetTransform().Position())},
                        {"angle", g->Angle()},
                        {"bolted", g->isBolted},
                        {"unlocked", g->isUnlocked},
                        {"pieces", PieceNames(*ld, *g)}});
    }
    for (const engine::Ref<SlidingSplineGroup>& ref : ld->_currentSlideablePivots) {
        const SlidingSplineGroup* g = ref.Get();
        if (g == nullptr) continue;
        // Angle, bolted and unlocked are fixed values for a slider; they are there so that both
        // kinds carry the same keys.
        list.push_back({{"kind", "sliding"},
                        {"pos", Vec(g->GetTransform().Position())},
                        {"angle", 0.0f},
                        {"bolted", false},
                        {"unlocked", false},
                        {"pieces", PieceNames(*ld, *g)}});
    }
    return list;
}

json Driver::Turn(const json& a) {
    engine::Runtime& rt = Runtime();
    LevelDesigner* ld = rt.FindObjectOfType<LevelDesigner>();
    if (ld == nullptr) return Fail("the scene has no board");
    int index = 0;
    float degrees = 0.0f;
    if (!WholeNumber(a, "group", index)) return Fail("\"group\" wants a whole number");
    if (!Number(a, "degrees", degrees)) return Fail("\"degrees\" wants a number");
    // The arguments are checked before any pointer event is fed, so a refused command leaves the
    // board as it was.
    if (index < 0 || index >= static_cast<int>(ld->_currentRotationPivots.size())) {
        return Fail("\"group\" " + std::to_string(index) +
                    " is not a turning group of the level (" +
                    std::to_string(ld->_currentRotationPivots.size()) + " turning groups)");
    }
    RotatableSplineGroup* group = ld->_currentRotationPivots[static_cast<size_t>(index)].Get();
    if (group == nullptr) return Fail("turning group " + std::to_string(index) + " is gone");
    const glm::vec3 centre = group->GetTransform().Position();

    // A spot of the disc that no piece covers, nearest the rim first.
    float radius = 0.0f, from = 0.0f;
    bool found = false;
    for (float r : {0.8f, 0.65f, 0.5f, 0.92f, 0.35f}) {
        // 48 steps of 7.5 degrees make one full circle at each radius. Testing stops at the first
        // spot that reaches the disc, and its radius and angle become the start of the drag.
        for (int step = 0; step < 48 && !found; ++step) {
            float angle = 7.5f * static_cast<float>(step);
            glm::vec3 at = centre + r * glm::vec3(std::cos(glm::radians(angle)),
                                                  std::sin(glm::radians(angle)), 0.0f);
            if (PressReaches(rt, ToScreen(at), group->GetObject())) {
                radius = r;
                from = angle;
                found = true;
            }
        }
        // The inner condition ends only the inner loop; without this break the next radius would
        // still be taken up.
        if (found) break;
    }
    if (!found) return Fail("no spot of turning group " + std::to_string(index) + " takes a press");

    // Keeps the radius of the press, so the finger stays on one circle and only its angle changes.
    auto onCircle = [&](float angle) {
        return ToScreen(centre + radius * glm::vec3(std::cos(glm::radians(angle)),
                                                    std::sin(glm::radians(angle)), 0.0f));
    };
    engine::InputSystem& input = rt.Service<engine::InputSystem>();
    int frames = 0;
    // The press gets a frame of its own, so the game has handled it before the first move arrives.
    input.FeedPointerDown(onCircle(from));
    StepFrames(1);
    ++frames;
    // Steps of at most 10 degrees: the disc follows the finger, and the ticks count every
    // quarter it passes.
    const int steps = std::max(4, static_cast<int>(std::ceil(std::abs(degrees) / 10.0f)));
    for (int i = 1; i <= steps; ++i) {
        // Each angle is worked out from the start and not added to the last one, so rounding does
        // not build up and the final move lands where the release follows.
        input.FeedPointerMove(onCircle(from + degrees * static_cast<float>(i) / steps));
        StepFrames(1);
        ++frames;
    }
    input.FeedPointerUp(onCircle(from + degrees));
    StepFrames(1);
    ++frames;
    int settleFrames = 0;
    // A failure here means only that the wait ran out; the drag itself has already been carried
    // out. On success "frames" covers both: for 90 degrees 1 + 9 + 1 = 11, plus the settling.
    if (!Settle(30.0f, settleFrames)) return Fail("the board did not settle within 30 s");
    return json{{"ok", true}, {"frames", frames + settleFrames}};
}

json Driver::Slide(const json& a) {
    engine::Runtime& rt = Runtime();
    LevelDesigner* ld = rt.FindObjectOfType<LevelDesigner>();
    if (ld == nullptr) return Fail("the scene has no board");
    int index = 0;
    float units = 0.0f;
    if (!WholeNumber(a, "group", index)) return Fail("\"group\" wants a whole number");
    if (!Number(a, "units", units)) return Fail("\"units\" wants a number");
    if (index < 0 || index >= static_cast<int>(ld->_currentSlideablePivots.size())) {
        return Fail("\"group\" " + std::to_string(index) +
                    " is not a sliding group of the level (" +
                    std::to_string(ld->_currentSlideablePivots.size()) + " sliding groups)");
    }
    SlidingSplineGroup* group = ld->_currentSlideablePivots[static_cast<size_t>(index)].Get();
    if (group == nullptr) return Fail("sliding group " + std::to_string(index) + " is gone");
    const glm::vec3 home = group->GetTransform().Position();
    // Positive units move right on a horizontal slider and up on a vertical one.
    const glm::vec3 axis = group->isHorizontal ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);

    // A spot of the box between its pieces: the touch area is the box and a rim around it.
    const glm::vec2 half = 0.5f * (group->size + glm::vec2(0.25f));
    const glm::vec3 boxCentre = home + glm::vec3(0.2f, -0.2f, 0.0f);
    glm::vec3 start(0.0f);
    bool found = false;
    // A 9 by 9 grid of spots, starting in the corner of largest x and y and running along x first.
    // The factor falls from 1 to -0.92, so a half width of 1.125 is tried at 1.125, 0.855 and so
    // on down to -1.035. Both conditions test found, so one hit ends both loops.
    for (int j = 0; j <= 8 && !found; ++j) {
        for (int i = 0; i <= 8 && !found; ++i) {
            glm::vec3 at =
                boxCentre + glm::vec3(half.x * (1.0f - 0.24f * static_cast<float>(i)),
                                      half.y * (1.0f - 0.24f * static_cast<float>(j)), 0.0f);
            if (PressReaches(rt, ToScreen(at), group->GetObject())) {
                start = at;
                found = true;
            }
        }
    }
    if (!found) return Fail("no spot of sliding group " + std::to_string(index) + " takes a press");

    engine::InputSystem& input = rt.Service<engine::InputSystem>();
    int frames = 0;
    input.FeedPointerDown(ToScreen(start));
    StepFrames(1);
    ++frames;
    // Moves of at most a quarter unit, and at least 4 of them: 3 units take 12 steps, while 0.5
    // would need 2 and gets 4 of 0.125 each.
    const int steps = std::max(4, static_cast<int>(std::ceil(std::abs(units) * 4.0f)));
    for (int i = 1; i <= steps; ++i) {
        // The offset is added to the spot that was pressed, not to the centre of the group, so the
        // finger does not jump on the first move.
        input.FeedPointerMove(ToScreen(start + axis * (units * static_cast<float>(i) / steps)));
        StepFrames(1);
        ++frames;
    }
    input.FeedPointerUp(ToScreen(start + axis * units));
    StepFrames(1);
    ++frames;
    int settleFrames = 0;
    if (!Settle(30.0f, settleFrames)) return Fail("the board did not settle within 30 s");
    return json{{"ok", true}, {"frames", frames + settleFrames}};
}

}  // namespace torvy::drive
