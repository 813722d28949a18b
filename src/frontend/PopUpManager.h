#pragma once
// Builds the game's yes/no pop-ups from one template and closes them.
#include <string>

#include "engine/core/Runtime.h"
#include "engine/ui/RectTransform.h"
#include "frontend/CanvasFadeUtility.h"
#include "frontend/LanguageManager.h"
#include "frontend/PopUp.h"

class PopUpManager : public engine::Component {
  public:
    engine::Ref<CanvasFadeUtility> overlayCanvasFade;
    engine::Prefab popUp;
    engine::Ref<engine::RectTransform> t_popUp;
    engine::Ref<LanguageManager> languageManager;

    PopUp* GeneratePopUp(const std::string& message, const std::string& yes, const std::string& no);
    // Turns the overlay off even when newPopUp is null or already destroyed.
    void ClosePopUp(engine::Object* newPopUp);

    // A pop-up answers once: its buttons stop reacting, as it leaves.
    static void StopAnswering(PopUp& popUp);
    // A pop-up under the holder still takes an answer.
    bool AnyAsking() const;
};
