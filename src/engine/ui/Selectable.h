#pragma once
// Controls: buttons, toggles and sliders. A control reacts only while it is interactable, active
// and enabled, and while every panel group above it allows interaction.
#include "engine/input/Event.h"
#include "engine/input/PointerEvents.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Selectable : public Component {
  public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;

    bool IsInteractable() const;
};

class Button : public Selectable, public PointerClickHandler {
  public:
    Event<> onClick;
    void OnPointerClick(PointerEventData& data) override;
};

class Toggle : public Selectable, public PointerClickHandler {
  public:
    // Shown while on.
    Ref<Graphic> graphic;
    Event<bool> onValueChanged;

    bool IsOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    void OnPointerClick(PointerEventData& data) override;

  private:
    bool isOn_ = true;
};

// A horizontal slider from left (minValue) to right (maxValue). The fill stretches from the
// left to the value; the handle stands at it.
class Slider : public Selectable, public PointerDownHandler, public DragHandler {
  public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Event<float> onValueChanged;

    float Value() const { return value_; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float NormalizedValue() const;
    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;

  private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    void SetFromPointer(glm::vec2 screen);
    float value_ = 0.0f;
};

}  // namespace engine
