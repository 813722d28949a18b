/*
 * Exercises the UI layer through small scenes built with uikit inside an engine::Runtime, apart
 * from the scaler case, which needs only the component's own arithmetic. Layout cases set anchors
 * or grid fields and read world positions, which here are screen pixels counted from the bottom
 * left. Input cases feed clicks or raw pointer events, step the runtime and read widget values and
 * what listeners recorded. Expected numbers follow from the geometry: an object centred on an 800
 * by 600 canvas sits at (400, 300).
 */
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/text/Text.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiKit.h"

namespace ui_test {
namespace {

glm::vec2 WorldXY(engine::Object& o) {
    return glm::vec2(o.GetTransform().Position());
}

TEST(GridLayout, PlacesChildrenRowByRowAfterImmediateRebuild) {
    engine::Runtime rt;
    auto& canvas = uikit::MakeCanvas(rt, {800, 600});
    auto& gridRect = uikit::MakeRect(rt, canvas.GetObject(), "Grid", {400, 300});
    auto& grid = gridRect.GetObject().AddComponent<engine::GridLayoutGroup>();
    grid.cellSize = {40, 30};
    grid.spacing = {10, 5};
    grid.padding = {4, 0, 6, 0};
    grid.constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    grid.constraintCount = 7;
    std::vector<engine::Object*> cells;
    for (int i = 0; i < 9; ++i) {
        // The start size {1, 1} and offset {500, 500} differ from the expected results, so a child
        // the layout skipped would fail the checks.
        cells.push_back(
            &uikit::MakeRect(rt, gridRect.GetObject(), "Cell", {1, 1}, {500, 500}).GetObject());
    }
    // One hidden child takes no cell.
    cells[3]->SetActive(false);
    engine::ForceRebuildLayoutImmediate(gridRect);

    // The grid's top left corner is at screen (200, 450); cells are centred on their pivots.
    struct Case {
        // Index into cells, not the slot. With child 3 hidden, child 4 takes slot 3 at x = 200 + 4
        // + 3 * (40 + 10) + 20 = 374, and child 8 is the eighth visible one, so it opens the
        // second row, 30 + 5 lower.
        int child;
        glm::vec2 centre;
    } cases[] = {
        {0, {200 + 4 + 20, 450 - 6 - 15}},          {2, {200 + 4 + 2 * 50 + 20, 450 - 6 - 15}},
        {4, {200 + 4 + 3 * 50 + 20, 450 - 6 - 15}}, {7, {200 + 4 + 6 * 50 + 20, 450 - 6 - 15}},
        {8, {200 + 4 + 20, 450 - 6 - 35 - 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.child);
        glm::vec2 p = WorldXY(*cells[static_cast<size_t>(c.child)]);
        EXPECT_NEAR(p.x, c.centre.x, 1e-3f);
        EXPECT_NEAR(p.y, c.centre.y, 1e-3f);
        EXPECT_EQ(
            cells[static_cast<size_t>(c.child)]->GetComponent<engine::RectTransform>()->Size(),
            glm::vec2(40, 30));
    }

    // Centred alignment puts the 7-wide block in the middle of the row.
    grid.childAlignment = engine::LayoutAlignment::UpperCenter;
    // Without insets the row is centred on the grid: the block is 340 wide, starts at 400 - 170 =
    // 230 and has its first centre at 250.
    grid.padding = {};
    engine::ForceRebuildLayoutImmediate(gridRect);
    float blockWidth = 7 * 40 + 6 * 10;
    EXPECT_NEAR(WorldXY(*cells[0]).x, 400 - blockWidth / 2 + 20, 1e-3f);
}

// The factor blends the logarithms of the width and height ratios, weighted by match. A 540 by
// 3840 screen has ratios 0.5 and 2, in base 2 the logs -1 and 1, so match 0.5 gives 0 and a factor
// of 1; averaging the ratios would give 1.25. When both ratios are 2, match has no effect.
TEST(CanvasScaler, MatchesWidthOrHeightOnALogScale) {
    engine::CanvasScaler scaler;
    scaler.referenceResolution = {1080, 1920};
    struct Case {
        glm::vec2 screen;
        float match, factor;
    } cases[] = {
        {{1080, 1920}, 0.0f, 1.0f}, {{540, 1920}, 0.0f, 0.5f}, {{540, 1920}, 1.0f, 1.0f},
        {{540, 3840}, 0.5f, 1.0f},  {{2160, 960}, 0.5f, 1.0f}, {{2160, 3840}, 0.3f, 2.0f},
    };
    for (const Case& c : cases) {
        scaler.matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler.ScaleFactorFor(c.screen), c.factor, 1e-5f);
    }
}

TEST(RectTransform, AnchoredObjectsFollowTheScreenSize) {
    engine::Runtime rt;
    auto& canvas = uikit::MakeCanvas(rt, {800, 600});
    auto& corner = uikit::MakeRect(rt, canvas.GetObject(), "TopRight", {50, 50});
    // Anchored to the parent's top right corner, so the offset of -25 gives 800 - 25 = 775 before
    // the resize and 1000 - 25 = 975 after it.
    corner.SetAnchors({1, 1}, {1, 1});
    corner.SetAnchoredPosition({-25, -25});
    auto& full = uikit::MakeRect(rt, canvas.GetObject(), "Full", {0, 0});
    // Anchors at opposite corners stretch the rect with its parent; the {0, 0} it was made with
    // adds nothing to that.
    full.SetAnchors({0, 0}, {1, 1});
    EXPECT_EQ(WorldXY(corner.GetObject()), glm::vec2(775, 575));
    rt.Service<engine::UiSystem>().SetScreenSize({1000, 500});
    rt.Step();
    EXPECT_EQ(WorldXY(corner.GetObject()), glm::vec2(975, 475));
    EXPECT_EQ(corner.AnchoredPosition(), glm::vec2(-25, -25));
    EXPECT_EQ(full.Size(), glm::vec2(1000, 500));
}

// A half-transparent panel with a button as its child. Both group and inner sit on the panel's own
// object, so both act on the panel as well as on the button, which share the centre (400, 300).
class PanelGroupTest : public ::testing::Test {
  protected:
    PanelGroupTest() {
        rt.Service<engine::PointerEvents>();
        canvas = &uikit::MakeCanvas(rt);
        panel = &uikit::MakeImage(rt, canvas->GetObject(), "Panel", {400, 400});
        panel->color = {1, 1, 1, 0.5f};
        group = &panel->GetObject().AddComponent<engine::PanelGroup>();
        inner = &panel->GetObject().AddComponent<engine::PanelGroup>();
        button = &uikit::MakeButton(rt, panel->GetObject(), "Button", {100, 100});
        button->onClick.AddListener([this] { ++clicks; });
    }
    engine::Runtime rt;
    engine::Canvas* canvas;
    engine::Image* panel;
    engine::PanelGroup* group;
    engine::PanelGroup* inner;
    engine::Button* button;
    int clicks = 0;
};

// Alpha bytes are rounded, not cut off: the panel's 0.125 * 255 = 31.875 becomes 32 and the
// button's 0.25 * 255 = 63.75 becomes 64.
TEST_F(PanelGroupTest, AlphaMultipliesEveryDrawingBelow) {
    group->alpha = 0.5f;
    inner->alpha = 0.5f;
    const auto& lists = rt.Service<engine::UiSystem>().BuildDrawLists();
    ASSERT_EQ(lists.size(), 1u);
    ASSERT_EQ(lists[0].items.size(), 2u);
    EXPECT_EQ(lists[0].items[0].vertices[0].color.w, 32);  // 0.5 × 0.25
    EXPECT_EQ(lists[0].items[1].vertices[0].color.w, 64);  // the button, 1 × 0.25
    EXPECT_EQ(lists[0].items[1].vertices[0].position, glm::vec2(350, 250));
    // A group that ignores its parents starts the product again.
    engine::Object& sub = uikit::MakeImage(rt, button->GetObject(), "Sub", {10, 10}).GetObject();
    sub.AddComponent<engine::PanelGroup>().ignoreParentGroups = true;
    EXPECT_EQ(rt.Service<engine::UiSystem>().BuildDrawLists()[0].items[2].vertices[0].color.w, 255);
}

// A control is interactable only if its own flag and the group's are both set. Raycasts are a
// separate gate: with blocksRaycasts off the click misses the button while IsInteractable still
// returns true. inner keeps its defaults, so one refusing group is enough.
TEST_F(PanelGroupTest, InteractableAndRaycastsGateTheControlsBelow) {
    struct Case {
        bool interactable, blocks, buttonInteractable;
        int clicks;
    } cases[] = {
        {true, true, true, 1},
        {false, true, true, 0},
        {true, false, true, 0},
        {true, true, false, 0},
    };
    for (const Case& c : cases) {
        clicks = 0;
        group->interactable = c.interactable;
        group->blocksRaycasts = c.blocks;
        button->interactable = c.buttonInteractable;
        uikit::Click(rt, {400, 300});
        EXPECT_EQ(clicks, c.clicks) << c.interactable << c.blocks << c.buttonInteractable;
        EXPECT_EQ(button->IsInteractable(), c.interactable && c.buttonInteractable);
    }
}

TEST(Widgets, SliderToggleAndScrollView) {
    engine::Runtime rt;
    rt.Service<engine::PointerEvents>();
    auto& canvas = uikit::MakeCanvas(rt);
    auto& sliderRect = uikit::MakeRect(rt, canvas.GetObject(), "Slider", {200, 20});
    auto& slider = sliderRect.GetObject().AddComponent<engine::Slider>();
    uikit::MakeImage(rt, sliderRect.GetObject(), "Track", {200, 20});
    auto& fill = uikit::MakeRect(rt, sliderRect.GetObject(), "Fill", {0, 0});
    slider.fillRect = engine::Ref<engine::RectTransform>(&fill);
    float heard = -1;
    slider.onValueChanged.AddListener([&](float v) { heard = v; });
    slider.SetValue(2.0f);
    EXPECT_EQ(slider.Value(), 1.0f);
    slider.SetValue(0.45f);
    EXPECT_EQ(heard, 0.45f);
    EXPECT_NEAR(fill.Size().x, 90.0f, 1e-3f);
    uikit::Click(rt, {350, 300});  // a quarter along
    EXPECT_NEAR(slider.Value(), 0.25f, 1e-4f);

    auto& toggleImage = uikit::MakeImage(rt, canvas.GetObject(), "Toggle", {40, 40}, {0, 200});
    auto& toggle = toggleImage.GetObject().AddComponent<engine::Toggle>();
    auto& check = uikit::MakeImage(rt, toggleImage.GetObject(), "Check", {20, 20});
    toggle.graphic = engine::Ref<engine::Graphic>(&check);
    std::vector<bool> states;
    toggle.onValueChanged.AddListener([&](bool on) { states.push_back(on); });
    // The toggle starts switched on, so the first click reports false and the second true, which
    // leaves the check mark showing.
    uikit::Click(rt, {400, 500});
    uikit::Click(rt, {400, 500});
    EXPECT_EQ(states, (std::vector<bool>{false, true}));
    EXPECT_TRUE(check.Enabled());

    // A 100-tall view over 300 of content: dragging up scrolls at most 200.
    auto& view = uikit::MakeImage(rt, canvas.GetObject(), "View", {100, 100}, {-200, 0});
    view.GetObject().AddComponent<engine::RectMask>();
    auto& scroll = view.GetObject().AddComponent<engine::ScrollRect>();
    auto& content = uikit::MakeRect(rt, view.GetObject(), "Content", {100, 300});
    // With the pivot on its top edge and an offset of half the view's height, the content's top
    // lines up with the view's. ContentPosition therefore starts at (0, 50), not at zero.
    content.SetPivot({0.5f, 1.0f});
    content.SetAnchoredPosition({0, 50});
    auto& item = uikit::MakeImage(rt, content.GetObject(), "Item", {100, 20}, {0, -290});
    scroll.content = engine::Ref<engine::RectTransform>(&content);
    auto& input = rt.Service<engine::InputSystem>();
    input.FeedPointerDown({200, 300});
    rt.Step();
    input.FeedPointerMove({200, 350});
    rt.Step();
    EXPECT_EQ(scroll.ContentPosition(), glm::vec2(0, 100));
    // A drag of 600 would take the content to 650, but it stops at 50 + 200 = 250, where its
    // bottom edge meets the view's. Move and release are handled in one step.
    input.FeedPointerMove({200, 900});
    input.FeedPointerUp({200, 900});
    rt.Step();
    EXPECT_EQ(scroll.ContentPosition(), glm::vec2(0, 250));
    // Content outside the view is clipped from drawing and from raycasts.
    const auto& lists = rt.Service<engine::UiSystem>().BuildDrawLists();
    bool clippedItem = std::any_of(lists[0].items.begin(), lists[0].items.end(),
                                   [](const engine::UiDrawItem& d) { return d.clipped; });
    EXPECT_TRUE(clippedItem);
    (void)item;
    // The point is 30 above the view's top edge at 350, though still within the scrolled content,
    // which spans y 250 to 550.
    auto hits = canvas.Raycast({200, 380});
    EXPECT_TRUE(hits.empty());
}

TEST(Widgets, DropdownChoosesAndClosesOnOutsidePress) {
    engine::Runtime rt;
    rt.Service<engine::PointerEvents>();
    auto& canvas = uikit::MakeCanvas(rt);
    auto& image = uikit::MakeImage(rt, canvas.GetObject(), "Dropdown", {200, 40}, {0, 100});
    auto& dropdown = image.GetObject().AddComponent<engine::Dropdown>();
    dropdown.options = {"800x600", "1280x720", "1920x1080"};
    dropdown.itemHeight = 40;
    std::vector<int> chosen;
    dropdown.onValueChanged.AddListener([&](int v) { chosen.push_back(v); });
    // The control is centred on (400, 400) and its lower edge, y 380, is where the list begins.
    // Items are 40 tall, so the first spans 340 to 380 and the next click, at 310, falls on index
    // 1.
    uikit::Click(rt, {400, 400});
    ASSERT_TRUE(dropdown.IsExpanded());
    // The list hangs below: the second item spans y 300..340 on screen.
    uikit::Click(rt, {400, 310});
    EXPECT_FALSE(dropdown.IsExpanded());
    EXPECT_EQ(dropdown.Value(), 1);
    EXPECT_EQ(chosen, std::vector<int>{1});

    uikit::Click(rt, {400, 400});
    ASSERT_TRUE(dropdown.IsExpanded());
    auto& input = rt.Service<engine::InputSystem>();
    // The press alone closes the list, before any release, and it reports no choice: chosen still
    // holds the single 1 afterwards.
    input.FeedPointerDown({50, 50});
    rt.Step();
    EXPECT_FALSE(dropdown.IsExpanded());
    input.FeedPointerUp({50, 50});
    rt.Step();
    EXPECT_EQ(chosen, std::vector<int>{1});
}

}  // namespace
}  // namespace ui_test
