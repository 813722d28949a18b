/*
 * Scripts the outcome of the store review and reports what the game shows after a win. One
 * ScriptedReviewBackend is shared through Backend(): InstallDriverReviewBackend replaces it and
 * hands it to the ReviewService, and SetReviewScript writes the answers into it. Installing must
 * therefore come before scripting, or the script is lost with the replaced object. WinRoadBusy
 * tells whether to go on waiting, WinRoadState describes the screen, and PopUpButton finds the
 * object to tap.
 */
#include "driver/DriverWinRoad.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "engine/core/Runtime.h"
#include "engine/review/ReviewService.h"
#include "engine/text/Text.h"
#include "engine/ui/Selectable.h"
#include "frontend/EndCardTextAnim.h"
#include "frontend/OrthoZoomPunchCurve.h"
#include "frontend/PopUp.h"
#include "frontend/TMPRadialBurst.h"
#include "game/GameManager.h"
#include "game/ReviewManagerTorvy.h"

namespace torvy::drive {
namespace {

using nlohmann::json;

// Returns the shared pointer itself by reference, so that installing can swap the object behind
// it. It is created on first use and never set to null, which lets DriverReviewBackend dereference
// it even before an install.
std::shared_ptr<engine::ScriptedReviewBackend>& Backend() {
    static auto backend = std::make_shared<engine::ScriptedReviewBackend>();
    return backend;
}

std::string TextOf(const engine::Ref<engine::Text>& t) {
    return t ? t->text : std::string();
}

// Pop-ups that are open: neither closing (their buttons answer) nor gone.
std::vector<PopUp*> OpenPopUps(engine::Runtime& rt) {
    std::vector<PopUp*> open;
    for (PopUp* p : rt.FindObjectsOfType<PopUp>()) {
        if (p->GetObject().IsDestroyed()) continue;
        // One button that can be pressed is enough, so a pop-up with a single button counts as
        // open too.
        bool answers = (p->yesButton && p->yesButton->interactable) ||
                       (p->noButton && p->noButton->interactable);
        if (answers) open.push_back(p);
    }
    return open;
}

engine::ReviewErrorCode Outcome(const json& args, const char* name, engine::ReviewErrorCode fail) {
    auto it = args.find(name);
    if (it == args.end()) return engine::ReviewErrorCode::NoError;
    // A value that is not a string becomes empty, matches none of the words and ends in the throw
    // below. A missing key is no error and means success.
    std::string v = it->is_string() ? it->get<std::string>() : "";
    if (v == "ok") return engine::ReviewErrorCode::NoError;
    if (v == "fail") return fail;
    if (v == "not_found") return engine::ReviewErrorCode::StoreAppNotFound;
    throw std::invalid_argument(std::string("\"") + name +
                                "\" wants \"ok\", \"fail\" or \"not_found\"");
}

int Frames(const json& args, const char* name) {
    auto it = args.find(name);
    if (it == args.end()) return 1;
    // Zero is allowed; -1 and 2.0 are refused, the latter because JSON stores it as a float. A
    // missing key means one frame.
    if (!it->is_number_integer() || it->get<int>() < 0) {
        throw std::invalid_argument(std::string("\"") + name + "\" wants a whole number >= 0");
    }
    return it->get<int>();
}

}  // namespace

engine::ScriptedReviewBackend& DriverReviewBackend() {
    return *Backend();
}

void InstallDriverReviewBackend(bool install) {
    if (install) {
        // A new object drops any script set earlier. A reference taken from DriverReviewBackend
        // before this call must not be used afterwards.
        Backend() = std::make_shared<engine::ScriptedReviewBackend>();
        engine::ReviewService::SetBackend(Backend());
    } else {
        engine::ReviewService::SetBackend(nullptr);
    }
}

bool WinRoadBusy(engine::Runtime& rt) {
    GameManager* gm = rt.FindObjectOfType<GameManager>();
    if (gm != nullptr && gm->Celebrating()) return true;
    // Reviews are checked independently of the celebration, so a review that outlasts it, or runs
    // without a GameManager, still counts as busy.
    for (ReviewManagerTorvy* review : rt.FindObjectsOfType<ReviewManagerTorvy>()) {
        if (review->RunningReviews() > 0) return true;
    }
    return false;
}

json WinRoadState(engine::Runtime& rt) {
    json state;
    std::vector<PopUp*> open = OpenPopUps(rt);
    if (open.empty()) {
        state["popup"] = nullptr;
    } else {
        json list = json::array();
        for (PopUp* p : open) {
            list.push_back(
                {{"message", TextOf(p->message)}, {"yes", TextOf(p->yes)}, {"no", TextOf(p->no)}});
        }
        state["popup"] = {{"open", true}, {"popups", list}};
    }

    GameManager* gm = rt.FindObjectOfType<GameManager>();
    auto* punch = gm != nullptr ? gm->GetObject().GetComponent<OrthoZoomPunchCurve>() : nullptr;
    state["punching"] = punch != nullptr && punch->Punching();

    state["end_card"] = nullptr;
    engine::Text* thanks = gm != nullptr ? gm->thankYou.Get() : nullptr;
    if (thanks != nullptr) {
        auto* card = thanks->GetObject().GetComponent<EndCardTextAnim>();
        TMPRadialBurst* burst = card != nullptr ? card->burst.Get() : nullptr;
        float alpha = 0.0f;
        if (burst != nullptr && !burst->CharAlpha().empty()) {
            // The brightest character speaks for the whole text: alphas of 0, 0.2 and 0.7 give
            // 0.7. The empty case is excluded above because max_element would return end(), which
            // must not be dereferenced.
            alpha = *std::max_element(burst->CharAlpha().begin(), burst->CharAlpha().end());
        }
        const char* phase = "hidden";
        // A playing burst outranks the alpha: it is "flying" or "drifting" even while all
        // characters are still transparent. Only once it has stopped does the alpha decide between
        // "shown" and "hidden".
        if (burst != nullptr && burst->Playing()) {
            phase = burst->Drifting() ? "drifting" : "flying";
        } else if (alpha > 0.0f) {
            phase = "shown";
        }
        state["end_card"] = {
            {"phase", phase}, {"alpha", alpha}, {"scale", thanks->GetTransform().LocalScale().x}};
    }
    return state;
}

engine::Object* PopUpButton(engine::Runtime& rt, const std::string& name, std::string& error) {
    // "rate" and "yes" mean the same button, as do "later" and "no", so a caller can use the
    // wording that suits the pop-up.
    bool yes = name == "popup:rate" || name == "popup:yes";
    bool no = name == "popup:later" || name == "popup:no";
    if (!yes && !no) {
        error = "no pop-up button \"" + name +
                "\"; the pop-up buttons are popup:rate, popup:later, popup:yes, popup:no";
        return nullptr;
    }
    // Even a pop-up that is closing still stands on the screen, and a tap on it is a tap.
    for (PopUp* p : rt.FindObjectsOfType<PopUp>()) {
        if (p->GetObject().IsDestroyed()) continue;
        engine::Button* b = yes ? p->yesButton.Get() : p->noButton.Get();
        if (b != nullptr) return &b->GetObject();
    }
    error = "no pop-up is open";
    return nullptr;
}

void SetReviewScript(const json& args) {
    // Filled in a local first and stored only at the end, so a bad argument throws without
    // touching the script in force. Keys left out return to their defaults: {"launch": "fail"}
    // gives a request that succeeds after one frame and then a launch that fails after one.
    engine::ScriptedReviewBackend::Script s;
    s.request = Outcome(args, "request", engine::ReviewErrorCode::ErrorRequestingFlow);
    s.launch = Outcome(args, "launch", engine::ReviewErrorCode::ErrorLaunchingFlow);
    s.requestFrames = Frames(args, "request_frames");
    s.launchFrames = Frames(args, "launch_frames");
    Backend()->script = s;
}

}  // namespace torvy::drive
