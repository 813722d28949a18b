#pragma once
// The parts of one yes/no pop-up, named for the callers that wire it.
#include "engine/core/Object.h"
#include "engine/text/Text.h"
#include "engine/ui/Selectable.h"

class PopUp : public engine::Component {
  public:
    engine::Ref<engine::Text> message;
    engine::Ref<engine::Text> yes;
    engine::Ref<engine::Text> no;
    engine::Ref<engine::Button> yesButton;
    engine::Ref<engine::Button> noButton;
};
