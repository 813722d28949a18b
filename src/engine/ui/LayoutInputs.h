#pragma once
// What a canvas's layout and raycasts read, kept as the last layout left it: the hierarchy
// under the canvas (objects, their life and activity, children in order, components and whether
// they are enabled), every placement and rectangle, the settings of layout groups, panel groups
// and graphics, the screen and the canvas's scale. Looking again walks the same inputs and
// compares them in place, stopping at the first difference; no match unless every value is bit
// for bit the same.
#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/UiFingerprint.h"

namespace engine {

class Graphic;
class LayoutController;
class PanelGroup;
class RectTransform;

class LayoutInputs {
  public:
    // Keeps the inputs as they stand. False, and nothing kept, when a layout controller below
    // cannot tell its settings.
    bool Record(const Object& root, glm::vec2 screen, float scaleFactor);
    // Whether the inputs are still those kept.
    bool Unchanged(const Object& root, glm::vec2 screen, float scaleFactor);
    bool Kept() const { return kept_; }

  private:
    struct NodeRecord {
        // Serials are never reused: another object at the same address reads as a change.
        const Object* object = nullptr;
        uint64_t serial = 0;
        size_t children = 0;
        size_t components = 0;
        bool active = false;
    };
    struct ComponentRecord {
        // Another component at the same address reads as a change unless it is of the same
        // type, and then the casts below hold for it and its values are read afresh.
        const Component* component = nullptr;
        const std::type_info* type = nullptr;
        const RectTransform* rect = nullptr;
        const LayoutController* controller = nullptr;
        const PanelGroup* group = nullptr;
        const Graphic* graphic = nullptr;
    };

    void Walk(const Object& root, glm::vec2 screen, float scaleFactor);
    void Visit(const Object& o, bool active);
    void VisitComponents(const Object& o);

    UiFingerprint values_;
    std::vector<NodeRecord> nodes_;
    std::vector<ComponentRecord> components_;
    size_t node_ = 0;
    size_t component_ = 0;
    bool recording_ = false;
    // Recording: every controller told its settings. Verifying: everything matched so far.
    bool ok_ = false;
    bool kept_ = false;
};

}  // namespace engine
