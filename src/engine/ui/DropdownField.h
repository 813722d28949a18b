#pragma once
// A drop-down field of the document-style authoring panel: a list of choices, the chosen one
// (or none) and the callbacks told when the choice changes. It holds no drawing of its own; the
// panel draws it each frame (ImGuiLayer::Combo) and reports a pick through SetIndex.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class DropdownField {
  public:
    static constexpr int kNone = -1;

    std::vector<std::string> choices;

    // The chosen entry's position in `choices`, or kNone.
    int index() const { return index_; }
    bool HasChoice() const { return index_ >= 0 && index_ < static_cast<int>(choices.size()); }

    // Chooses an entry (kNone for none) and tells every callback when the choice changed.
    void SetIndex(int index) {
        if (index == index_) return;
        index_ = index;
        // Callbacks may register further callbacks; those hear the next change.
        std::vector<std::function<void()>> callbacks = valueChanged_;
        for (auto& callback : callbacks) callback();
    }
    void SetIndexWithoutNotify(int index) { index_ = index; }
    void ClearChoices() {
        choices.clear();
        index_ = kNone;
    }
    void RegisterValueChangedCallback(std::function<void()> callback) {
        valueChanged_.push_back(std::move(callback));
    }
    size_t CallbackCount() const { return valueChanged_.size(); }

  private:
    int index_ = kNone;
    std::vector<std::function<void()>> valueChanged_;
};

}  // namespace engine
