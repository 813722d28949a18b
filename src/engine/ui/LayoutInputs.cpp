/*
 * Walks a canvas's hierarchy in a fixed order, either to keep what layout and raycasts depend on
 * or to compare it with what was kept. Record and Unchanged share Walk, Visit and VisitComponents,
 * so both passes see the same inputs in the same order. Structure goes into the node and component
 * records, and plain values into values_. Unchanged answers false until a Record has succeeded.
 */
#include "engine/ui/LayoutInputs.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

void AppendPlacement(const Transform& t, UiFingerprint& out) {
    out.Add(t.LocalPosition());
    out.Add(t.LocalRotation());
    out.Add(t.LocalScale());
}

}  // namespace

bool LayoutInputs::Record(const Object& root, glm::vec2 screen, float scaleFactor) {
    recording_ = true;
    nodes_.clear();
    components_.clear();
    values_.Record();
    Walk(root, screen, scaleFactor);
    // ok_ is false here when some controller could not tell its settings; the records are then
    // dropped, so the next Unchanged fails at once.
    kept_ = ok_;
    if (!kept_) {
        nodes_.clear();
        components_.clear();
    }
    return kept_;
}

bool LayoutInputs::Unchanged(const Object& root, glm::vec2 screen, float scaleFactor) {
    if (!kept_) return false;
    recording_ = false;
    values_.Verify();
    Walk(root, screen, scaleFactor);
    // The cursors must reach the end as well: a walk that matched but visited fewer nodes or
    // components than were recorded is a change.
    return ok_ && node_ == nodes_.size() && component_ == components_.size() && values_.Matches();
}

void LayoutInputs::Walk(const Object& root, glm::vec2 screen, float scaleFactor) {
    ok_ = true;
    node_ = 0;
    component_ = 0;
    values_.Add(screen);
    values_.Add(scaleFactor);
    // The root's rectangle and world placement hang from whatever it sits under.
    size_t depth = 0;
    for (const Transform* t = root.GetTransform().Parent(); t != nullptr; t = t->Parent()) ++depth;
    // Added ahead of the ancestors' values, so chains of different length differ from the start.
    values_.Add(depth);
    for (const Transform* t = root.GetTransform().Parent(); t != nullptr; t = t->Parent()) {
        const Object& o = t->GetObject();
        values_.AddAddress(&o);
        values_.Add(o.Serial());
        AppendPlacement(*t, values_);
        const RectTransform* rect = o.GetComponent<RectTransform>();
        values_.Add(rect != nullptr);
        if (rect) rect->AppendLayoutInputs(values_);
    }
    Visit(root, root.ActiveInHierarchy());
}

// An inactive object is recorded, but its placement, components and children are not, so changes
// below it do not force a layout until it becomes active.
void LayoutInputs::Visit(const Object& o, bool active) {
    const std::vector<Transform*>& children = o.GetTransform().Children();
    if (recording_) {
        nodes_.push_back({&o, o.Serial(), children.size(), o.Components().size(), active});
    } else {
        if (node_ >= nodes_.size()) {
            ok_ = false;
            return;
        }
        const NodeRecord& n = nodes_[node_++];
        ok_ = n.object == &o && n.serial == o.Serial() && n.active == active &&
              (!active || (n.children == children.size() && n.components == o.Components().size()));
        if (!ok_) return;
    }
    values_.Add(o.ActiveSelf());
    if (!active) return;
    AppendPlacement(o.GetTransform(), values_);
    VisitComponents(o);
    for (const Transform* child : children) {
        // Stops early when comparing. A recording goes on to the end even after ok_ turns false,
        // and nothing later in it sets ok_ back to true.
        if (!recording_ && (!ok_ || values_.Differs())) return;
        // Under an active parent, an object is active in the hierarchy when it is active itself
        // and alive.
        const Object& c = child->GetObject();
        Visit(c, c.ActiveSelf() && !c.IsDestroyed());
    }
}

void LayoutInputs::VisitComponents(const Object& o) {
    for (const std::unique_ptr<Component>& owned : o.Components()) {
        Component* c = owned.get();
        const ComponentRecord* r = nullptr;
        if (recording_) {
            ComponentRecord fresh{c, &typeid(*owned)};
            // The casts are made once, while recording, and reused by later comparisons. A
            // component already destroyed keeps null pointers, so just its two flags count.
            if (!c->IsDestroyed()) {
                fresh.rect = ComponentCast<RectTransform>(c);
                fresh.controller = ComponentCast<LayoutController>(c);
                fresh.group = ComponentCast<PanelGroup>(c);
                fresh.graphic = ComponentCast<Graphic>(c);
            }
            components_.push_back(fresh);
            // Good for this pass of the loop; the next push_back may move the records.
            r = &components_.back();
        } else {
            if (component_ >= components_.size()) {
                ok_ = false;
                return;
            }
            r = &components_[component_++];
            if (r->component != c || r->type != &typeid(*owned)) {
                ok_ = false;
                return;
            }
        }
        values_.Add(c->Enabled());
        values_.Add(c->IsDestroyed());
        if (r->rect) r->rect->AppendLayoutInputs(values_);
        // The controller is called before recording_ is tested, because its values must be added
        // in both modes.
        if (r->controller && !r->controller->AppendLayoutInputs(values_) && recording_) ok_ = false;
        if (r->group) {
            values_.Add(r->group->alpha);
            values_.Add(r->group->blocksRaycasts);
            values_.Add(r->group->ignoreParentGroups);
        }
        if (r->graphic) values_.Add(r->graphic->raycastTarget);
    }
}

}  // namespace engine
