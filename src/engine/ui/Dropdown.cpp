/*
 * Runs a drop-down's value and its open list. Show builds two objects under the topmost canvas, a
 * transparent blocker and then the list with one item per option; pressing the blocker hides both,
 * and clicking an item sets the value first and then hides them. Both handlers reach the drop-down
 * through a Ref and do nothing once it is gone. The list reference doubles as the open state.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/ui/Canvas.h"

namespace engine {
namespace {

// Pressing it closes its drop-down; it covers the whole canvas under the open list.
class DropdownBlocker : public Component, public PointerDownHandler {
  public:
    Ref<Dropdown> owner;
    void OnPointerDown(PointerEventData&) override {
        if (Dropdown* d = owner.Get()) d->Hide();
    }
};

class DropdownItem : public Component, public PointerClickHandler {
  public:
    Ref<Dropdown> owner;
    int index = 0;
    void OnPointerClick(PointerEventData&) override {
        Dropdown* d = owner.Get();
        if (d == nullptr) return;
        d->SetValue(index);
        d->Hide();
    }
};

// Climbs to the top without stopping at the first canvas, so the outermost one wins, enabled or
// not.
Canvas* RootCanvas(Object& object) {
    Canvas* found = nullptr;
    for (Transform* t = &object.GetTransform(); t != nullptr; t = t->Parent()) {
        if (Canvas* c = t->GetObject().GetComponent<Canvas>()) found = c;
    }
    return found;
}

RectTransform& AddRect(Object& o, Transform& parent) {
    o.GetTransform().SetParent(&parent, false);
    return o.AddComponent<RectTransform>();
}

}  // namespace

void Dropdown::SetValueWithoutNotify(int index) {
    int count = static_cast<int>(options.size());
    // With three options, 7 becomes 2 and -1 becomes 0; with none the value is 0.
    value_ = count == 0 ? 0 : std::clamp(index, 0, count - 1);
    RefreshShownValue();
}

void Dropdown::SetValue(int index) {
    int before = value_;
    SetValueWithoutNotify(index);
    // Compared after clamping: with three options and value 2, SetValue(9) stays at 2 and notifies
    // nobody.
    if (value_ != before) onValueChanged.Invoke(value_);
}

void Dropdown::RefreshShownValue() {
    if (Text* caption = captionText.Get()) {
        // `options` is public and may shrink after a choice, so the value is checked again and the
        // caption goes blank when nothing matches.
        caption->text = value_ < static_cast<int>(options.size())
                            ? options[static_cast<size_t>(value_)]
                            : std::string();
    }
}

void Dropdown::OnPointerClick(PointerEventData&) {
    if (IsInteractable() && !IsExpanded()) Show();
}

void Dropdown::Show() {
    if (IsExpanded() || !IsActiveAndEnabled()) return;
    Canvas* canvas = RootCanvas(GetObject());
    RectTransform* own = GetComponent<RectTransform>();
    if (canvas == nullptr || own == nullptr) return;
    Runtime& rt = Runtime::Current();
    Transform& root = canvas->GetTransform();

    Object& blocker = rt.CreateObject("Blocker");
    RectTransform& br = AddRect(blocker, root);
    // Anchors at opposite corners with no size delta stretch the blocker over the whole root
    // rectangle.
    br.SetAnchors(glm::vec2(0.0f), glm::vec2(1.0f));
    br.SetSizeDelta(glm::vec2(0.0f));
    br.SetAnchoredPosition(glm::vec2(0.0f));
    Image& shade = blocker.AddComponent<Image>();
    // Invisible, yet the image is needed: raycasts find objects only through their graphics.
    shade.color = Color(0.0f);
    blocker.AddComponent<DropdownBlocker>().owner = Ref<Dropdown>(this);
    blocker_ = Ref<Object>(&blocker);

    // The list hangs below the drop-down, as wide as it, in the root canvas's units.
    Object& list = rt.CreateObject("Dropdown List");
    RectTransform& lr = AddRect(list, root);
    glm::vec2 size = own->Size();
    auto corners = own->WorldCorners();
    // With the pivot at the top left, the position set below is where the list's top left corner
    // lands. Five options of height 40 make it 200 high.
    lr.SetPivot({0.0f, 1.0f});
    lr.SetSizeDelta({size.x, itemHeight * static_cast<float>(options.size())});
    list.GetTransform().SetPosition({corners[0], 0.0f});
    list.AddComponent<Image>().color = listColor;
    for (size_t i = 0; i < options.size(); ++i) {
        Object& item = rt.CreateObject("Item " + std::to_string(i) + ": " + options[i]);
        RectTransform& ir = AddRect(item, list.GetTransform());
        // Each item spans the list's width and hangs from its top edge; at height 40, item 2 sits
        // at y = -80.
        ir.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
        ir.SetPivot({0.5f, 1.0f});
        ir.SetSizeDelta({0.0f, itemHeight});
        ir.SetAnchoredPosition({0.0f, -itemHeight * static_cast<float>(i)});
        Image& back = item.AddComponent<Image>();
        back.color = Color(0.0f);
        auto& handler = item.AddComponent<DropdownItem>();
        handler.owner = Ref<Dropdown>(this);
        handler.index = static_cast<int>(i);
        Object& label = rt.CreateObject("Item Label");
        RectTransform& tr = AddRect(label, item.GetTransform());
        tr.SetAnchors(glm::vec2(0.0f), glm::vec2(1.0f));
        tr.SetSizeDelta(glm::vec2(0.0f));
        tr.SetAnchoredPosition(glm::vec2(0.0f));
        Text& t = label.AddComponent<Text>();
        t.text = options[i];
        t.color = itemTextColor;
        t.alignV = TextAlignV::Middle;
        t.wrapping = false;
        // Without a caption the label keeps the text component's own font and size.
        if (Text* caption = captionText.Get()) {
            t.font = caption->font;
            t.fontSize = caption->fontSize;
        }
    }
    list_ = Ref<Object>(&list);
}

// Also called on disable and destroy, when there may be no runtime left. Resetting both references
// closes the drop-down at once, and a second call finds nothing to destroy.
void Dropdown::Hide() {
    Runtime* rt = Runtime::CurrentOrNull();
    if (rt == nullptr) return;
    if (Object* l = list_.Get()) rt->Destroy(l);
    if (Object* b = blocker_.Get()) rt->Destroy(b);
    list_.Reset();
    blocker_.Reset();
}

}  // namespace engine
