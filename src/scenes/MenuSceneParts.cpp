/*
 * Assembles the menu's widgets out of nested objects: empty rects for layout, images stacked in
 * drawing order, then a button whose click calls the menu or language manager. Besides building,
 * each Builder method leaves references in fields and lists of the managers, and those references
 * are how the finished widgets are found later. Panels must exist before their parts, and
 * BuildLogo must run before the two logo members are read. The level toggle and the pop-up are not
 * built here but stored as recipes that run later, so they carry their own copies of what they
 * need.
 */
#include "scenes/MenuSceneParts.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "frontend/AutoScroll.h"
#include "frontend/BooleanToggle.h"
#include "frontend/ExitButton.h"
#include "frontend/LanguageManager.h"
#include "frontend/LevelToggle.h"
#include "frontend/MenuManager.h"
#include "frontend/PieceButton.h"
#include "frontend/PopUp.h"
#include "frontend/TextManager.h"
#include "frontend/UI_Button.h"
#include "frontend/UI_Tab.h"

namespace MenuSceneParts {

using engine::Color;

namespace {

// Used both as anchor and as pivot; with both set to it, a position is the offset between the
// parent's middle and the child's middle.
constexpr glm::vec2 kCenter{0.5f, 0.5f};
// Seven cells of 120 with six gaps of 20 make a grid 960 units wide, which leaves 60 on each side
// of a canvas 1080 wide. Changing one of the three numbers moves that margin.
constexpr int kColumns = 7;
constexpr float kCell = 120.0f;
constexpr float kSpacing = 20.0f;

// Rounded shapes keep their corner radius whatever the size they are drawn at.
engine::Image& Rounded(engine::Object& o, Color color, bool outline = false) {
    auto& image = AddImage(o, outline ? "roundedRect_outline" : "roundedRect", color);
    image.type = engine::Image::Type::Sliced;
    return image;
}

// Awake playback is turned off so that building the scene makes no noise; the widget that receives
// the source decides when it sounds.
engine::AudioSource& Source(engine::Object& o, const engine::AudioClipPtr& clip,
                            const std::shared_ptr<engine::AudioMixerGroup>& bus) {
    auto& source = o.AddComponent<engine::AudioSource>();
    source.playOnAwake = false;
    source.clip = clip;
    source.outputAudioMixerGroup = bus;
    return source;
}

// The listener is moved in, so the caller's function is spent afterwards. The target graphic may
// belong to a child of the object that holds the button, as the piece buttons' face does.
engine::Button& AddButton(engine::Object& o, engine::Graphic& target,
                          std::function<void()> onClick) {
    auto& button = o.AddComponent<engine::Button>();
    button.targetGraphic = &target;
    button.onClick.AddListener(std::move(onClick));
    return button;
}

}  // namespace

// White stands in when no entry is found, so a caller always gets a colour to draw with.
Color Palettes::Ui(int index) const {
    const Color* entry = PaletteEntry(ui.get(), index);
    return entry != nullptr ? *entry : Color(1.0f);
}

// Wraps round instead of failing: with four accents, index 5 gives entry 1. The index must not be
// negative, because it is made unsigned before the remainder is taken. A missing or empty set
// gives white.
Color Palettes::Accent(int index) const {
    if (accent == nullptr || accent->colorList.empty()) return Color(1.0f);
    return accent->colorList[static_cast<size_t>(index) % accent->colorList.size()];
}

// The anchors sit on the parent's opposite corners, so the size is relative to the parent. The
// inset is the total taken off, half from each side: {160, 160} inside a 250 square leaves 90 by
// 90, centred. The offset then shifts the whole box without resizing it.
engine::RectTransform& Stretch(engine::Object& o, glm::vec2 inset, glm::vec2 offset) {
    auto* rect = o.GetComponent<engine::RectTransform>();
    if (rect == nullptr) rect = &o.AddComponent<engine::RectTransform>();
    rect->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rect->SetPivot(kCenter);
    rect->SetSizeDelta(-inset);
    rect->SetAnchoredPosition(offset);
    return *rect;
}

// One point serves as both anchors, so the size is absolute and does not follow the parent's,
// unlike with Stretch.
engine::RectTransform& Rect(engine::Object& o, glm::vec2 anchor, glm::vec2 pivot,
                            glm::vec2 position, glm::vec2 size) {
    return UiParts::Rect(o, anchor, anchor, pivot, position, size);
}

// Besides making the text, this enters it in the language manager's uiElementsList. Text that must
// stay out of that list, such as the logo's name or the pop-up's words, is therefore built by hand
// instead.
engine::Text& Builder::Label(engine::Object& o, const std::string& text, float maxSize,
                             engine::TextAlignH align, bool wrapping) {
    auto& t = o.AddComponent<engine::Text>();
    t.text = text;
    t.font = fonts_.torvy;
    t.fontSize = maxSize;
    t.fontSizeMax = maxSize;
    // Automatic sizing shrinks long translations down to 24 units. The minimum is capped by the
    // maximum, so a label asked for at 20 would get 20 for both and not an inverted range.
    t.fontSizeMin = std::min(maxSize, 24.0f);
    t.autoSize = true;
    t.alignH = align;
    t.alignV = engine::TextAlignV::Middle;
    t.wrapping = wrapping;
    t.color = pal_.Ui(1);
    lm_.uiElementsList.emplace_back(&t);
    return t;
}

// --- Main panel

void Builder::BuildLogo(engine::Object& panel) {
    // Tall screens: the ring emblem over the name. Wide screens: the emblem beside it.
    engine::Object& vertical = Child("Vertical Logo", &panel);
    // Both logos are built under the top edge in much the same place; the choice between them is
    // made afterwards through the two logo members.
    Rect(vertical, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -150.0f}, {900.0f, 560.0f});
    verticalLogo = &vertical;
    engine::Object& emblem = Child("Ring", &vertical);
    Rect(emblem, {0.5f, 1.0f}, kCenter, {0.0f, -150.0f}, {250.0f, 250.0f});
    engine::Object& thick = Child("Ring Thickness", &emblem);
    // A copy of the ring, 12 units lower and created first so that the outer ring covers it; what
    // remains visible below reads as the ring's thickness.
    Stretch(thick, {0.0f, 0.0f}, {0.0f, -12.0f});
    menu_.ringThickness = &AddImage(thick, "ring", pal_.Ui(1));
    engine::Object& outer = Child("Ring Outer", &emblem);
    Stretch(outer);
    menu_.ringOuter = &AddImage(outer, "ring", pal_.Ui(1));
    engine::Object& core = Child("Ring Core", &emblem);
    // The emblem is 250 units across, so this inset leaves a disc of 90 in its middle.
    Stretch(core, {160.0f, 160.0f});
    menu_._torvy = &AddImage(core, "circle", pal_.Ui(1));
    engine::Object& word = Child("Name", &vertical);
    Rect(word, {0.5f, 1.0f}, kCenter, {0.0f, -390.0f}, {800.0f, 170.0f});
    // The name is the same in every language, so it bypasses Label and has one fixed size with no
    // automatic fitting.
    auto& name = word.AddComponent<engine::Text>();
    name.text = "TORVY";
    name.font = fonts_.torvy;
    name.fontSize = 150.0f;
    name.alignH = engine::TextAlignH::Center;
    name.alignV = engine::TextAlignV::Middle;
    name.wrapping = false;
    name.color = pal_.Ui(1);
    menu_._zvq = &name;
    engine::Object& underline = Child("Underline", &vertical);
    Rect(underline, {0.5f, 1.0f}, kCenter, {0.0f, -500.0f}, {420.0f, 18.0f});
    menu_.vert_Torvy = &Rounded(underline, pal_.Ui(1));

    engine::Object& horizontal = Child("Horizontal Logo", &panel);
    Rect(horizontal, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -80.0f}, {1000.0f, 260.0f});
    horizontalLogo = &horizontal;
    engine::Object& ring = Child("Ring", &horizontal);
    Rect(ring, {0.0f, 0.5f}, kCenter, {160.0f, 0.0f}, {200.0f, 200.0f});
    menu_.horiz_Torvy = &AddImage(ring, "ring", pal_.Ui(1));
    engine::Object& word2 = Child("Name", &horizontal);
    // The ring's centre is at 160 and its radius is 100, so it ends at 260; the name starts at
    // 300, 40 units further on.
    Rect(word2, {0.0f, 0.5f}, {0.0f, 0.5f}, {300.0f, 0.0f}, {650.0f, 200.0f});
    auto& name2 = word2.AddComponent<engine::Text>();
    name2.text = "TORVY";
    name2.font = fonts_.torvy;
    name2.fontSize = 150.0f;
    name2.alignV = engine::TextAlignV::Middle;
    name2.wrapping = false;
    name2.color = pal_.Ui(1);
    // The wide logo's name goes into the text manager's list, whereas the tall logo's name is held
    // by a field of the menu manager. A change to how the name is coloured has to reach both.
    texts_.textList.emplace_back(&name2);
}

// Stacks shadow, thickness, face, outline and label in that order, since later siblings are drawn
// over earlier ones. The shadow hangs on the root while the rest hang on the body, so the body can
// be moved without taking the shadow along.
engine::Object& Builder::PieceButtonAt(engine::Object& parent, const char* name, glm::vec2 position,
                                       glm::vec2 size, int accent, const std::string& text,
                                       engine::Ref<engine::Text>& labelField,
                                       std::function<void()> onClick) {
    engine::Object& root = Child(name, &parent);
    Rect(root, kCenter, kCenter, position, size);
    auto& piece = root.AddComponent<PieceButton>();
    piece.uiColors = pal_.ui;
    piece.audioSource = &Source(root, sounds_.hover, sounds_.bus);

    engine::Object& shadow = Child("Shadow", &root);
    Stretch(shadow, {0.0f, 0.0f}, {10.0f, -24.0f});
    piece.shadow = &Rounded(shadow, engine::WithAlpha(pal_.Ui(1), 0.25f));
    // The shadow sticks out beyond the button by 10 to the right and 24 below, and a press there
    // must not count as a press on the button.
    piece.shadow->raycastTarget = false;

    engine::Object& body = Child("Body", &root);
    Stretch(body);
    piece.t_Button = &body;
    engine::Object& thick = Child("Thickness", &body);
    Stretch(thick, {0.0f, 0.0f}, {0.0f, -12.0f});
    piece.darkPurpleList.emplace_back(&Rounded(thick, pal_.Ui(1)));
    engine::Object& face = Child("Face", &body);
    Stretch(face);
    auto& faceImage = Rounded(face, pal_.Accent(accent));
    piece.inner = &faceImage;
    engine::Object& outline = Child("Outline", &body);
    Stretch(outline);
    auto& outlineImage = Rounded(outline, pal_.Ui(1), true);
    // The outline lies over the face, so it has to let pointer hits through to the graphic the
    // button targets.
    outlineImage.raycastTarget = false;
    piece.darkPurpleList.emplace_back(&outlineImage);
    // With no text there is no label at all: both the piece's label and the caller's field keep
    // their earlier value, so code that reads them must allow for an unset reference.
    if (!text.empty()) {
        engine::Object& label = Child("Label", &body);
        Stretch(label, {60.0f, 30.0f});
        auto& t = Label(label, text, 64.0f);
        piece.label = &t;
        labelField = &t;
    }
    AddButton(root, faceImage, std::move(onClick));
    // Entry in this list is what makes the piece known to the menu manager; the returned object is
    // only for further placing.
    menu_.pieceButtons.emplace_back(&piece);
    return root;
}

void Builder::BuildMainButtons(engine::Object& panel, const Language* first) {
    // Without a language this yields an empty string, and the buttons below are then built without
    // labels. The text is a copy, so a later language change has to go through the label
    // references.
    auto s = [first](std::string Language::*field) { return first ? first->*field : ""; };
    MenuManager& menu = menu_;
    // A track runs down behind the buttons, as if they stood on it.
    engine::Object& track = Child("Track", &panel);
    // The track reaches from 170 down to -590. The first button is centred at 160 and the last at
    // -580, so both ends stay hidden behind buttons.
    Rect(track, kCenter, kCenter, {0.0f, -210.0f}, {24.0f, 760.0f});
    menu_.splineImages.emplace_back(&Rounded(track, pal_.Ui(1)));

    // Pointers to members let one loop both read a button's words from the language and bind the
    // new label to the matching field of the language manager.
    struct Entry {
        const char* name;
        std::string Language::*text;
        engine::Ref<engine::Text> LanguageManager::*label;
        std::function<void()> onClick;
    };
    // The order here is the order on screen, top to bottom, and it also decides the accent each
    // button gets.
    const Entry entries[] = {
        {"Resume Button", &Language::resume, &LanguageManager::resume,
         [&menu] { menu.ResumeButton(); }},
        {"Levels Button", &Language::levels, &LanguageManager::levels,
         [&menu] { menu.LevelsButton(); }},
        {"Settings Button", &Language::options, &LanguageManager::options,
         [&menu] { menu.SettingsButton(); }},
        {"Credits Button", &Language::credits, &LanguageManager::credits,
         [&menu] { menu.CreditButton(); }},
        {"Quit Button", &Language::quit, &LanguageManager::quit, [&menu] { menu.QuitButton(); }},
    };
    // Buttons are 140 high and 185 apart, which leaves gaps of 45: centres fall at 160, -25, -210,
    // -395 and -580.
    float y = 160.0f;
    int accent = 1;
    for (const Entry& e : entries) {
        PieceButtonAt(panel, e.name, {0.0f, y}, {620.0f, 140.0f}, accent, s(e.text), lm_.*e.label,
                      e.onClick);
        y -= 185.0f;
        // Counts 1 to 5 and then starts at 1 again, so entry 0 of the accents is not asked for
        // here unless a shorter set wraps onto it.
        accent = accent % 5 + 1;
    }

    // The bonus level: a small hexagon piece in the corner, a star on it.
    engine::Object& bonus = Child("Bonus Button", &panel);
    // Anchored to the bottom right corner, not the centre, so it keeps its distance of 75 from the
    // side and 95 from the bottom on any screen shape.
    Rect(bonus, {1.0f, 0.0f}, kCenter, {-150.0f, 170.0f}, {150.0f, 150.0f});
    auto& piece = bonus.AddComponent<PieceButton>();
    piece.uiColors = pal_.ui;
    piece.audioSource = &Source(bonus, sounds_.hover, sounds_.bus);
    engine::Object& body = Child("Body", &bonus);
    Stretch(body);
    piece.t_Button = &body;
    engine::Object& thick = Child("Thickness", &body);
    Stretch(thick, {0.0f, 0.0f}, {0.0f, -10.0f});
    piece.darkPurpleList.emplace_back(&AddImage(thick, "hexagon", pal_.Ui(1)));
    engine::Object& face = Child("Face", &body);
    // The face's box is 134 wide inside 150, so 8 units of the dark hexagon's box show at each
    // side; its shift of 10 makes that 18 at the bottom. This takes the place of the separate
    // outline image.
    Stretch(face, {16.0f, 16.0f});
    auto& faceImage = AddImage(face, "hexagon", pal_.Accent(3));
    piece.inner = &faceImage;
    engine::Object& star = Child("Star", &body);
    Stretch(star);
    auto& starText = star.AddComponent<engine::Text>();
    starText.text = "\xE2\x98\x85";
    // The star is a character and not a sprite, so this font has to contain it.
    starText.font = fonts_.torvy;
    starText.fontSize = 80.0f;
    starText.alignH = engine::TextAlignH::Center;
    starText.alignV = engine::TextAlignV::Middle;
    starText.color = pal_.Ui(1);
    // The star fills the role of the label. This piece gets no shadow and has one image in
    // darkPurpleList instead of two, which code walking pieceButtons must allow for.
    piece.label = &starText;
    AddButton(bonus, faceImage, [&menu] { menu.BonusLevelButton(); });
    menu_.pieceButtons.emplace_back(&piece);
}

// --- Level grid

void Builder::BuildLevelGrid(engine::Object& panel, const std::vector<World>& worlds) {
    size_t levelCount = 0;
    for (const World& w : worlds) levelCount += w.levels.size();
    // Division rounded up: 15 levels give (15 + 6) / 7 = 3 rows and 14 give 2. With no levels the
    // result is 0, and the content is then just one spacing high.
    int rows = static_cast<int>((levelCount + kColumns - 1) / kColumns);

    engine::Object& view = Child("Grid View", &panel);
    // From below the close button down to a margin above the bottom edge.
    auto& viewRect = Stretch(view);
    // With the pivot on the top edge, the position sets where the view begins, 300 below the
    // panel's top. The height is the panel's less 460, so the remaining 160 stay free at the
    // bottom.
    viewRect.SetPivot({0.5f, 1.0f});
    viewRect.SetSizeDelta({0.0f, -460.0f});
    viewRect.SetAnchoredPosition({0.0f, -300.0f});
    view.AddComponent<engine::RectMask>();
    // Invisible, but it gives the view a surface of its own, so a drag that starts in a gap
    // between buttons still meets something.
    AddImage(view, "", engine::WithAlpha(pal_.Ui(4), 0.0f));
    auto& scroll = view.AddComponent<engine::ScrollRect>();
    scroll.viewport = &viewRect;

    engine::Object& contentObject = Child("Grid Content", &view);
    float gridWidth = kColumns * kCell + (kColumns - 1) * kSpacing;
    // Each row brings its cell and one spacing, and one more spacing is added for the top padding.
    // Three rows give 3 * 140 + 20 = 440: 20 above, 400 of cells and gaps, 20 below.
    float gridHeight = static_cast<float>(rows) * (kCell + kSpacing) + kSpacing;
    auto& contentRect =
        Rect(contentObject, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {gridWidth, gridHeight});
    scroll.content = &contentRect;

    // The bars first, so that the buttons stand on them.
    engine::Object& bars = Child("Row Bars", &contentObject);
    Stretch(bars);
    // The holder is left empty here and handed over, and so is the grid below; this method only
    // prepares where bars and level buttons go.
    menu_._splinesGroup = &bars;

    engine::Object& gridObject = Child("Level Grid", &contentObject);
    auto& gridRect = Stretch(gridObject);
    auto& grid = gridObject.AddComponent<engine::GridLayoutGroup>();
    grid.constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    grid.constraintCount = kColumns;
    grid.cellSize = {kCell, kCell};
    grid.spacing = {kSpacing, kSpacing};
    // Must agree with the extra spacing counted in gridHeight, or the last row no longer ends 20
    // units above the content's edge.
    grid.padding.top = kSpacing;
    grid.childAlignment = engine::LayoutAlignment::UpperCenter;
    menu_.levelGrid = &gridRect;

    // The recipe is stored in the menu manager and runs after this Builder is gone, so it captures
    // shared pointers and a plain colour and must not capture this.
    std::shared_ptr<const ColorSet> ui = pal_.ui;
    std::shared_ptr<engine::Font> font = fonts_.torvy;
    Color numberColor = engine::WithAlpha(pal_.Ui(1), LevelToggle::kNumberAlpha);
    menu_.levelToggle = {
        "Level Toggle", [ui, font, numberColor]() -> engine::Object& {
            // Created without a parent; whoever runs the recipe has to place the toggle in the
            // grid.
            engine::Object& root = engine::CreateObject("Level Toggle");
            root.AddComponent<engine::RectTransform>().SetSizeDelta({kCell, kCell});
            auto& toggle = root.AddComponent<LevelToggle>();
            toggle.uiColors = ui;
            toggle.square = "square";
            engine::Object& thick = Child("Thickness", &root);
            Stretch(thick, {0.0f, 0.0f}, {0.0f, -10.0f});
            // The shapes start white, as no level is known yet; the palette travels with the
            // toggle in uiColors.
            toggle.thickness = &Rounded(thick, Color(1.0f));
            engine::Object& outer = Child("Outer", &root);
            Stretch(outer);
            auto& outerImage = Rounded(outer, Color(1.0f));
            toggle.outer = &outerImage;
            engine::Object& inner = Child("Inner", &root);
            Stretch(inner, {22.0f, 22.0f});
            toggle.inner = &Rounded(inner, Color(1.0f));
            engine::Object& number = Child("Number", &root);
            Stretch(number, {10.0f, 10.0f});
            auto& t = number.AddComponent<engine::Text>();
            t.font = font;
            t.fontSize = 48.0f;
            t.alignH = engine::TextAlignH::Center;
            t.alignV = engine::TextAlignV::Middle;
            t.wrapping = false;
            t.color = numberColor;
            // The number text starts empty and is reachable through this field. The button
            // likewise has no listener here and is passed on through toggle.button.
            toggle.number = &t;
            auto& button = root.AddComponent<engine::Button>();
            button.targetGraphic = &outerImage;
            toggle.button = &button;
            return root;
        }};
}

// --- Settings

void Builder::ToggleRow(engine::Object& parent, const char* name, float y, const std::string& text,
                        engine::Ref<engine::Text>& labelField, bool isSound) {
    engine::Object& row = Child(name, &parent);
    Rect(row, kCenter, kCenter, {0.0f, y}, {860.0f, 120.0f});
    engine::Object& labelObject = Child("Label", &row);
    Rect(labelObject, {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {560.0f, 110.0f});
    auto& label = Label(labelObject, text, 64.0f, engine::TextAlignH::Left);
    // Bound even when the text is empty, unlike a piece button's label, so the language manager
    // can fill it in later.
    labelField = &label;

    engine::Object& track = Child("Switch", &row);
    Rect(track, {1.0f, 0.5f}, {1.0f, 0.5f}, {-20.0f, 0.0f}, {220.0f, 90.0f});
    auto& toggle = track.AddComponent<BooleanToggle>();
    toggle.uiColors = pal_.ui;
    toggle.colorSet = pal_.accent;
    toggle.grey = pal_.Ui(3);
    toggle.label = &label;
    auto& trackImage = Rounded(track, pal_.Ui(1));
    toggle.splineList.emplace_back(&trackImage);
    engine::Object& off = Child("Start", &track);
    // Two small markers without images, 65 units either side of the middle, give the knob's
    // resting places. Moving them changes its travel.
    Rect(off, kCenter, kCenter, {-65.0f, 0.0f}, {10.0f, 10.0f});
    engine::Object& on = Child("End", &track);
    Rect(on, kCenter, kCenter, {65.0f, 0.0f}, {10.0f, 10.0f});
    toggle.start = &off;
    toggle.end = &on;
    engine::Object& knob = Child("Knob", &track);
    // The knob is built at the off end whatever the saved setting is, so the real state has to be
    // applied afterwards. At 100 units it stands 5 beyond the track above and below.
    Rect(knob, kCenter, kCenter, {-65.0f, 0.0f}, {100.0f, 100.0f});
    auto& knobImage = AddImage(knob, "circle", pal_.Ui(1));
    // Neither part of the knob takes pointer hits, so a press on it reaches the track, which
    // carries the button.
    knobImage.raycastTarget = false;
    toggle.purpleList.emplace_back(&knobImage);
    toggle.g_Toggle = &knob;
    engine::Object& inner = Child("Inner", &knob);
    Stretch(inner, {34.0f, 34.0f});
    auto& innerImage = AddImage(inner, "circle", pal_.Ui(3));
    innerImage.raycastTarget = false;
    toggle.sr_inner = &innerImage;

    MenuManager& menu = menu_;
    // The listener keeps a checked reference to the switch but a plain one to the menu manager,
    // which must therefore outlive the button.
    engine::Ref<BooleanToggle> t(&toggle);
    AddButton(track, trackImage, [&menu, t, isSound] {
        // The switch flips first and the manager is told second. The manager's call is made even
        // if the switch no longer exists.
        if (BooleanToggle* b = t.Get()) b->Toggle();
        if (isSound) {
            menu.ToggleSound();
        } else {
            menu.ToggleDarkMode();
        }
    });
    menu_.booleanToggles.emplace_back(&toggle);
    (isSound ? menu_.bt_Sound : menu_.bt_DarkMode) = &toggle;
}

// Builds a chooser that steps through a list of texts. The background is 200 narrower than the
// row, leaving 100 at each end for an arrow.
void Builder::TabRow(engine::Object& parent, const char* name, float y,
                     const std::vector<std::string>& options, bool isDisplay) {
    engine::Object& row = Child(name, &parent);
    Rect(row, kCenter, kCenter, {0.0f, y}, {760.0f, 120.0f});
    auto& tab = row.AddComponent<UI_Tab>();
    tab.uiColors = pal_.ui;
    tab.optionsList = options;
    engine::Object& bg = Child("Background", &row);
    Stretch(bg, {200.0f, 0.0f});
    tab.background = &Rounded(bg, pal_.Ui(5));
    engine::Object& text = Child("Text", &row);
    Stretch(text, {230.0f, 20.0f});
    // An empty list is allowed and shows an empty text; otherwise the first option is shown until
    // the tab is told differently.
    auto& shown = Label(text, options.empty() ? "" : options.front(), 56.0f);
    tab.displayText = &shown;

    engine::Ref<UI_Tab> ref(&tab);
    auto arrow = [&](const char* arrowName, float x, float rotation, int step) {
        engine::Object& o = Child(arrowName, &row);
        // The sign of x picks the edge: 55 is measured from the left one and -55 from the right
        // one, so each disc of 110 ends exactly at its edge of the row.
        Rect(o, {x > 0 ? 0.0f : 1.0f, 0.5f}, kCenter, {x, 0.0f}, {110.0f, 110.0f});
        // A transparent disc takes the press, so the area to hit is larger than the triangle,
        // which is 66 by 70.
        auto& hit = AddImage(o, "circle", engine::WithAlpha(pal_.Ui(4), 0.0f));
        engine::Object& icon = Child("Icon", &o);
        Stretch(icon, {44.0f, 40.0f});
        icon.GetTransform().SetLocalRotation(
            glm::angleAxis(glm::radians(rotation), glm::vec3(0.0f, 0.0f, 1.0f)));
        auto& image = AddImage(icon, "triangle", pal_.Ui(5));
        image.raycastTarget = false;
        // Captured by value, because the step and the reference are used long after this method
        // has returned.
        AddButton(o, hit, [ref, step] {
            if (UI_Tab* t = ref.Get()) t->UpdateOption(step);
        });
        return &image;
    };
    tab.toggleLeft = arrow(isDisplay ? "Display Left" : "Resolution Left", 55.0f, 90.0f, -1);
    tab.toggleRight = arrow(isDisplay ? "Display Right" : "Resolution Right", -55.0f, -90.0f, +1);
    menu_.uI_Tabs.emplace_back(&tab);
    (isDisplay ? menu_.tab_Display : menu_.tab_Resolution) = &tab;
    // Only the display options are words that change with the language; the resolutions are
    // numbers and need no translation.
    if (isDisplay) lm_.screenTab = &tab;
}

// Unlike a piece button, this one always gets a label, even for empty text, and registers in
// uI_Buttons. It has two layers, with no shadow or outline.
engine::Object& Builder::UiButtonAt(engine::Object& parent, const char* name, glm::vec2 position,
                                    glm::vec2 size, const std::string& text,
                                    engine::Ref<engine::Text>& labelField,
                                    std::function<void()> onClick) {
    engine::Object& root = Child(name, &parent);
    Rect(root, kCenter, kCenter, position, size);
    auto& widget = root.AddComponent<UI_Button>();
    widget.uiColors = pal_.ui;
    engine::Object& thick = Child("Thickness", &root);
    Stretch(thick, {0.0f, 0.0f}, {0.0f, -12.0f});
    widget.thickness = &Rounded(thick, pal_.Ui(5));
    engine::Object& face = Child("Face", &root);
    Stretch(face);
    auto& faceImage = Rounded(face, pal_.Ui(3));
    widget.button = &faceImage;
    engine::Object& labelObject = Child("Label", &root);
    Stretch(labelObject, {50.0f, 24.0f});
    auto& label = Label(labelObject, text, 56.0f);
    widget.label = &label;
    labelField = &label;
    AddButton(root, faceImage, std::move(onClick));
    menu_.uI_Buttons.emplace_back(&widget);
    return root;
}

void Builder::BuildSettings(engine::Object& panel, const Language* first) {
    auto s = [first](std::string Language::*field) { return first ? first->*field : ""; };
    MenuManager& menu = menu_;
    LanguageManager& lm = lm_;

    engine::Object& title = Child("Title", &panel);
    // On the shortest canvas, 1920 high, the title's lower edge is at 960 - 230 - 75 = 655 above
    // the middle. The sound row, centred at 560, reaches up to 620, so the two stay 35 apart.
    Rect(title, {0.5f, 1.0f}, kCenter, {0.0f, -230.0f}, {760.0f, 150.0f});
    auto& titleText = Label(title, s(&Language::options), 96.0f);
    // Two managers share the title: one holds it as a translated text, the other under its own
    // field.
    lm_.options_Menu = &titleText;
    texts_.settings = &titleText;

    ToggleRow(panel, "Sound Row", 560.0f, s(&Language::sound), lm_.sound, true);
    ToggleRow(panel, "Dark Mode Row", 420.0f, s(&Language::darkMode), lm_.darkMode, false);
    // The tab works by position in the list, so fullscreen has to stay first and windowed second
    // for code that reads the choice by index.
    TabRow(panel, "Display Tab", 260.0f, {s(&Language::fullscreen), s(&Language::windowed)}, true);
    std::vector<std::string> sizes;
    // The list is read once, so it must be filled before this runs. The texts keep its order, so a
    // tab position also names an entry in resolutionsList; {1920, 1080} is shown as 1920 × 1080.
    for (const glm::vec2& r : menu_.resolutionsList) {
        sizes.push_back(std::to_string(static_cast<int>(r.x)) + " \xC3\x97 " +
                        std::to_string(static_cast<int>(r.y)));
    }
    TabRow(panel, "Resolution Tab", 120.0f, sizes, false);
    UiButtonAt(panel, "Apply Button", {0.0f, -40.0f}, {560.0f, 120.0f}, s(&Language::applyChanges),
               lm_.applyChanges_Button, [&menu] { menu.ApplyChanges(); });

    // The language button wears a fresh accent at every press.
    engine::Object& language = Child("Language Button", &panel);
    // Built by hand and not through UiButtonAt, so it stays out of uI_Buttons; its face goes to
    // the language manager, which can then colour it independently.
    Rect(language, kCenter, kCenter, {0.0f, -210.0f}, {560.0f, 120.0f});
    engine::Object& thick = Child("Thickness", &language);
    Stretch(thick, {0.0f, 0.0f}, {0.0f, -12.0f});
    auto& thickImage = Rounded(thick, engine::WithAlpha(pal_.Ui(1), 0.35f));
    thickImage.raycastTarget = false;
    engine::Object& face = Child("Face", &language);
    Stretch(face);
    auto& faceImage = Rounded(face, pal_.Accent(2));
    lm_.buttonImage = &faceImage;
    engine::Object& labelObject = Child("Label", &language);
    Stretch(labelObject, {50.0f, 24.0f});
    auto& label = Label(labelObject, s(&Language::language), 56.0f);
    label.color = pal_.Ui(1);
    lm_.language = &label;
    AddButton(language, faceImage, [&lm] { lm.LanguageButton(); });

    UiButtonAt(panel, "Unlock Button", {0.0f, -380.0f}, {560.0f, 120.0f}, s(&Language::unlock),
               lm_.unlock_Button, [&menu] { menu.UnlockAllLevelsButton(); });
    UiButtonAt(panel, "Clear Button", {0.0f, -540.0f}, {560.0f, 120.0f}, s(&Language::clear),
               lm_.clear_Button, [&menu] { menu.ClearAllProgressButton(); });
}

// --- Credits

void Builder::BuildCredits(engine::Object& panel) {
    engine::Object& view = Child("Credits View", &panel);
    auto& viewRect = Stretch(view);
    // Same arrangement as the level grid's view: it starts 280 below the top and leaves 420 - 280
    // = 140 free at the bottom.
    viewRect.SetPivot({0.5f, 1.0f});
    viewRect.SetSizeDelta({0.0f, -420.0f});
    viewRect.SetAnchoredPosition({0.0f, -280.0f});
    view.AddComponent<engine::RectMask>();
    AddImage(view, "", engine::WithAlpha(pal_.Ui(4), 0.0f));
    auto& scroll = view.AddComponent<engine::ScrollRect>();
    scroll.viewport = &viewRect;
    engine::Object& contentObject = Child("Credits Content", &view);
    // The height is fixed and not measured from the text. The last line ends at 2060 + 90 = 2150,
    // leaving 250 spare; a longer list of libraries needs this number and the positions below
    // changed together.
    auto& contentRect =
        Rect(contentObject, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {960.0f, 2400.0f});
    scroll.content = &contentRect;
    auto& autoScroll = view.AddComponent<AutoScroll>();
    autoScroll.scrollRect = &scroll;
    menu_.creditsAutoScroll = &autoScroll;

    // Here y is the line's upper edge, counted down from the top of the content. The text starts
    // empty and is filled through the references bound below. Each line joins the text manager's
    // list as well as the one Label uses.
    auto line = [&](const char* name, float y, float height, float size, bool wrap = false) {
        engine::Object& o = Child(name, &contentObject);
        Rect(o, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, y}, {940.0f, height});
        engine::Text& t = Label(o, "", size, engine::TextAlignH::Center, wrap);
        texts_.textList.emplace_back(&t);
        return &t;
    };
    lm_.thanksforplaying = line("Thanks", -60.0f, 130.0f, 84.0f);
    lm_.creditsDesign = line("Design", -290.0f, 80.0f, 56.0f);
    // The three team lines are told apart only by their place in creditsTeam: design, then sound
    // design, then testers. Their creation order must not change.
    lm_.creditsTeam.emplace_back(line("Team", -370.0f, 70.0f, 46.0f));
    lm_.soundDesign = line("Sound Design", -520.0f, 80.0f, 56.0f);
    lm_.creditsTeam.emplace_back(line("Team", -600.0f, 70.0f, 46.0f));
    lm_.testers = line("Testers", -750.0f, 80.0f, 56.0f);
    lm_.creditsTeam.emplace_back(line("Team", -830.0f, 70.0f, 46.0f));
    lm_.specialThanks = line("Special Thanks", -980.0f, 80.0f, 56.0f);
    lm_.creditsBuiltWith = line("Built With", -1070.0f, 130.0f, 42.0f, true);
    // The tallest block: it wraps and shrinks within 760 units, from 1220 down to 1980, which
    // leaves 80 before the closing line.
    lm_.creditsLibraries = line("Libraries", -1220.0f, 760.0f, 40.0f, true);
    lm_.thanksMomDad = line("Thanks Family", -2060.0f, 90.0f, 56.0f);
}

void Builder::ExitButtonOn(engine::Object& panel, const char* name, std::function<void()> onClick) {
    engine::Object& root = Child(name, &panel);
    // The disc is 130 wide and centred 120 in from both edges, so it ends 185 below the top, above
    // the scrolling views, which start at 280 and 300.
    Rect(root, {1.0f, 1.0f}, kCenter, {-120.0f, -120.0f}, {130.0f, 130.0f});
    auto& disc = AddImage(root, "circle", pal_.Ui(1));
    menu_.exitButtons.emplace_back(&disc);
    auto& spin = root.AddComponent<ExitButton>();
    spin.audioSource = &Source(root, sounds_.exit, sounds_.bus);
    // Two bars crossed at right angles form the X. They let presses through to the disc, which is
    // the button's target.
    for (float angle : {45.0f, -45.0f}) {
        engine::Object& bar = Child("Cross", &root);
        Rect(bar, kCenter, kCenter, {0.0f, 0.0f}, {70.0f, 14.0f});
        bar.GetTransform().SetLocalRotation(
            glm::angleAxis(glm::radians(angle), glm::vec3(0.0f, 0.0f, 1.0f)));
        auto& image = Rounded(bar, pal_.Ui(4));
        image.raycastTarget = false;
        image.pixelsPerUnitMultiplier = 3.0f;
        // The bars have the panel's background colour, so they join the backgrounds' list and
        // change with them; otherwise the cross would keep its old colour after a theme change.
        menu_._bgList.emplace_back(&image);
    }
    AddButton(root, disc, std::move(onClick));
}

// --- Pop-up template

engine::Prefab Builder::PopUpTemplate() {
    // Copies taken by value, since the recipe is kept by the pop-up manager after the Builder has
    // gone. The palette is the one held at this moment.
    Palettes pal = pal_;
    std::shared_ptr<engine::Font> font = fonts_.torvy;
    return {"PopUp", [pal, font]() -> engine::Object& {
                engine::Object& root = engine::CreateObject("PopUp");
                Rect(root, kCenter, kCenter, {0.0f, 0.0f}, {900.0f, 600.0f});
                auto& popUp = root.AddComponent<PopUp>();
                engine::Object& shadow = Child("Shadow", &root);
                Stretch(shadow, {0.0f, 0.0f}, {12.0f, -26.0f});
                Rounded(shadow, engine::WithAlpha(pal.Ui(1), 0.3f));
                engine::Object& card = Child("Card", &root);
                Stretch(card);
                Rounded(card, pal.Ui(4));
                // Stands in for Label, which needs the Builder and would enter the text in a
                // manager's list. A pop-up built from this recipe is reached through its own PopUp
                // fields instead.
                auto text = [&](engine::Object& parent, const char* name, float size) {
                    engine::Object& o = Child(name, &parent);
                    Stretch(o);
                    auto& t = o.AddComponent<engine::Text>();
                    t.font = font;
                    t.fontSize = size;
                    t.fontSizeMax = size;
                    t.fontSizeMin = 24.0f;
                    t.autoSize = true;
                    t.alignH = engine::TextAlignH::Center;
                    t.alignV = engine::TextAlignV::Middle;
                    t.color = pal.Ui(1);
                    return &t;
                };
                engine::Object& message = Child("Message", &root);
                // The message takes the 300 units from 50 to 350 below the card's top. The answers
                // begin at 600 - 60 - 130 = 410, so 60 stay free between them.
                Rect(message, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -50.0f}, {780.0f, 300.0f});
                popUp.message = text(message, "Text", 64.0f);
                // Placed by the middle of its lower edge. At 190 either side and 340 wide, the two
                // answers leave 40 between them and 90 to the card's edges.
                auto answer = [&](const char* name, float x, int accent) {
                    engine::Object& o = Child(name, &root);
                    Rect(o, {0.5f, 0.0f}, {0.5f, 0.0f}, {x, 60.0f}, {340.0f, 130.0f});
                    engine::Object& thick = Child("Thickness", &o);
                    Stretch(thick, {0.0f, 0.0f}, {0.0f, -12.0f});
                    Rounded(thick, pal.Ui(1)).raycastTarget = false;
                    engine::Object& face = Child("Face", &o);
                    Stretch(face);
                    auto& faceImage = Rounded(face, pal.Accent(accent));
                    engine::Object& label = Child("Label", &o);
                    Stretch(label, {40.0f, 24.0f});
                    engine::Text* t = text(label, "Text", 60.0f);
                    // No listener is attached here; the button is handed to the PopUp, through
                    // which an action can be added for the question being asked.
                    auto& button = o.AddComponent<engine::Button>();
                    button.targetGraphic = &faceImage;
                    return std::make_pair(t, &button);
                };
                auto [yesText, yesButton] = answer("Yes", -190.0f, 2);
                auto [noText, noButton] = answer("No", 190.0f, 1);
                popUp.yes = yesText;
                popUp.yesButton = yesButton;
                popUp.no = noText;
                popUp.noButton = noButton;
                return root;
            }};
}

}  // namespace MenuSceneParts
