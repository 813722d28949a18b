#pragma once
// A drop-down: a caption showing the chosen option; a click opens a list of the options over
// the canvas, a click on one chooses it, and a press anywhere outside the list closes it.
#include <string>
#include <vector>

#include "engine/input/Event.h"
#include "engine/text/Text.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Dropdown : public Selectable, public PointerClickHandler {
  public:
    std::vector<std::string> options;
    Ref<Text> captionText;
    Event<int> onValueChanged;
    float itemHeight = 40.0f;
    Color listColor{1.0f};
    Color itemTextColor{0.0f, 0.0f, 0.0f, 1.0f};

    int Value() const { return value_; }
    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    void RefreshShownValue();

    void Show();
    void Hide();
    bool IsExpanded() const { return static_cast<bool>(list_); }
    Object* List() const { return list_.Get(); }

    void OnPointerClick(PointerEventData& data) override;

  protected:
    void OnDisable() override { Hide(); }
    void OnDestroy() override { Hide(); }

  private:
    int value_ = 0;
    Ref<Object> list_;
    Ref<Object> blocker_;
};

}  // namespace engine
