/*
 * Finds the menu's controls for a press and reports as JSON what the menu shows. Both jobs start
 * from the scene's MenuManager: a name leads through a fixed table, a level index or the topmost
 * pop-up to an object, while the state is read from the manager's references one after another.
 * Colours are reported as palette indices, and row bars by the level buttons nearest their two
 * ends. References may be empty, so a missing part comes out as null, -1, an empty string or an
 * omitted entry. Nothing is pressed here; the functions only look up and read.
 */
#include "driver/DriverMenu.h"

#include <cmath>
#include <map>
#include <memory>

#include "engine/core/Runtime.h"
#include "engine/platform/Screen.h"
#include "engine/scene/SceneManager.h"
#include "engine/text/Text.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "frontend/AutoScroll.h"
#include "frontend/BooleanToggle.h"
#include "frontend/CanvasFadeUtility.h"
#include "frontend/LanguageManager.h"
#include "frontend/LevelToggle.h"
#include "frontend/MenuManager.h"
#include "frontend/PopUp.h"
#include "frontend/UI_Tab.h"

namespace torvy::drive::menu {
namespace {

using nlohmann::json;

// Menu controls by the names the driver knows them, and the objects that carry them.
const std::map<std::string, std::string>& Controls() {
    // The keys are what a command may name. A value with a slash is a path for FindPath, needed
    // where two rows each have a child called "Switch" and the bare name would not tell them
    // apart.
    static const std::map<std::string, std::string> names = {
        {"resume", "Resume Button"},
        {"levels", "Levels Button"},
        {"settings", "Settings Button"},
        {"credits", "Credits Button"},
        {"quit", "Quit Button"},
        {"bonus", "Bonus Button"},
        {"exit_levels", "Exit Levels Button"},
        {"exit_settings", "Exit Settings Button"},
        {"exit_credits", "Exit Credits Button"},
        {"sound", "Sound Row/Switch"},
        {"darkmode", "Dark Mode Row/Switch"},
        {"display_left", "Display Left"},
        {"display_right", "Display Right"},
        {"resolution_left", "Resolution Left"},
        {"resolution_right", "Resolution Right"},
        {"apply", "Apply Button"},
        {"language", "Language Button"},
        {"unlock", "Unlock Button"},
        {"clear", "Clear Button"},
        {"overlay", "Overlay"},
    };
    return names;
}

MenuManager* Menu(engine::Runtime& rt) {
    return rt.FindObjectOfType<MenuManager>(true);
}

// A path of object names, each below the one before.
engine::Object* FindPath(engine::Runtime& rt, const std::string& path) {
    // The first name is searched for in the whole scene, each later one only among the direct
    // children of the object before it. For "Sound Row/Switch" the slash is at 9, so "Sound Row"
    // is found first and then its child "Switch". A path without a slash skips the loop.
    size_t slash = path.find('/');
    engine::Object* o = rt.FindObject(path.substr(0, slash));
    while (o != nullptr && slash != std::string::npos) {
        size_t next = path.find('/', slash + 1);
        // On the last part next is npos, and the huge count that results makes substr take
        // everything to the end of the path.
        std::string name = path.substr(slash + 1, next - slash - 1);
        engine::Object* found = nullptr;
        engine::Transform& t = o->GetTransform();
        for (int i = 0; i < t.ChildCount(); ++i) {
            if (t.GetChild(i)->GetObject().name == name) {
                found = &t.GetChild(i)->GetObject();
                break;
            }
        }
        // A part that was not found leaves o null, which ends the loop and gives null for the
        // whole path.
        o = found;
        slash = next;
    }
    return o;
}

// The topmost pop-up still on screen.
PopUp* TopPopUp(engine::Runtime& rt) {
    MenuManager* menu = Menu(rt);
    engine::RectTransform* holder = menu ? menu->t_popUp.Get() : nullptr;
    if (holder == nullptr) return nullptr;
    engine::Transform& t = holder->GetTransform();
    // Counts down from the last child, because later siblings are drawn over earlier ones. A
    // destroyed pop-up can still hang under the holder, so it is passed over in favour of the one
    // below.
    for (int i = t.ChildCount() - 1; i >= 0; --i) {
        engine::Object& o = t.GetChild(i)->GetObject();
        if (o.IsDestroyed()) continue;
        if (PopUp* p = o.GetComponent<PopUp>()) return p;
    }
    return nullptr;
}

// The index of the palette entry of this colour (alpha aside), or -1.
int EntryOf(const std::shared_ptr<const ColorSet>& set, const engine::Color& c) {
    if (set == nullptr) return -1;
    for (size_t i = 0; i < set->colorList.size(); ++i) {
        glm::vec3 d = glm::vec3(set->colorList[i]) - glm::vec3(c);
        // The tolerance absorbs float rounding yet is finer than one step of an 8-bit channel
        // (about 0.0039): 0.5004 matches 0.5, while 0.504 does not. Where entries repeat, the
        // lowest index wins.
        if (std::abs(d.x) < 1e-3f && std::abs(d.y) < 1e-3f && std::abs(d.z) < 1e-3f) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string TextOf(const engine::Ref<engine::Text>& t) {
    return t ? t->text : std::string();
}

// Gives null for a label that does not exist, so that it can be told from one that exists with
// empty text.
json Label(const engine::Ref<engine::Text>& t) {
    engine::Text* text = t.Get();
    if (text == nullptr) return nullptr;
    return {{"text", text->text}, {"font", text->font ? text->font->Family() : ""}};
}

json Tab(const engine::Ref<UI_Tab>& ref) {
    UI_Tab* tab = ref.Get();
    if (tab == nullptr) return nullptr;
    return {{"option", tab->optionNum},
            {"text", TextOf(tab->displayText)},
            {"options", tab->optionsList}};
}

json Toggle(const engine::Ref<BooleanToggle>& ref, const std::shared_ptr<const ColorSet>& accents) {
    BooleanToggle* t = ref.Get();
    if (t == nullptr) return nullptr;
    json knob = nullptr;
    // The knob's place is judged by x alone, within half a unit of either end mark; "between"
    // means it is still sliding or was stopped on the way. It stays null if the knob or one of the
    // marks is missing.
    if (engine::Object* k = t->g_Toggle.Get(); k != nullptr && t->start && t->end) {
        float x = k->GetTransform().Position().x;
        float at0 = t->start->GetTransform().Position().x;
        float at1 = t->end->GetTransform().Position().x;
        knob = std::abs(x - at0) < 0.5f   ? json("start")
               : std::abs(x - at1) < 0.5f ? json("end")
                                          : json("between");
    }
    // The accent is the inner image's colour as an index into the palette passed in, or -1 without
    // an image, a palette or a match.
    int accent = t->sr_inner ? EntryOf(accents, t->sr_inner->color) : -1;
    return {{"on", t->_on}, {"knob", knob}, {"accent", accent}};
}

// Which button of the grid stands nearest to a point.
int NearestButton(const MenuManager& menu, glm::vec2 p) {
    // Stays -1 if the grid has no buttons. Of two buttons equally far away the lower index is
    // kept, as only a strictly smaller distance replaces the best.
    int best = -1;
    float bestD = 1e9f;
    for (size_t i = 0; i < menu.levelToggles.size(); ++i) {
        engine::Object* o = menu.levelToggles[i].Get();
        if (o == nullptr) continue;
        float d = glm::length(glm::vec2(o->GetTransform().Position()) - p);
        if (d < bestD) {
            bestD = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

json Bars(const MenuManager& menu, const std::vector<engine::Ref<engine::Image>>& list,
          const char* kind) {
    json out = json::array();
    for (const auto& ref : list) {
        engine::Image* bar = ref.Get();
        if (bar == nullptr) continue;
        auto* rect = bar->GetObject().GetComponent<engine::RectTransform>();
        glm::vec3 start = bar->GetTransform().Position();
        // The size is in the bar's own units and the buttons are compared by world position, so
        // the width is scaled first: 300 at a scale of 0.5 reaches 150 to the right of the start.
        float width = rect ? rect->SizeDelta().x * bar->GetTransform().LossyScale().x : 0.0f;
        int from = NearestButton(menu, glm::vec2(start));
        // The bar's position is taken as its left end and the far end lies one width to the right,
        // so "from" and "to" are the grid indices the bar joins.
        int to = NearestButton(menu, glm::vec2(start) + glm::vec2(width, 0.0f));
        out.push_back({{"kind", kind},
                       {"from", from},
                       {"to", to},
                       {"length", rect ? rect->SizeDelta().x : 0.0f},
                       {"color", EntryOf(menu.uiColors, bar->color)}});
    }
    return out;
}

}  // namespace

bool InMenu(engine::Runtime& rt) {
    // A runtime without a scene manager counts as not being in the menu, which lets callers ask at
    // any time.
    auto* scenes = rt.FindService<engine::SceneManager>();
    return scenes != nullptr && scenes->ActiveSceneName() == "Menu";
}

std::vector<std::string> ControlNames() {
    std::vector<std::string> names;
    for (const auto& [key, value] : Controls()) names.push_back(key);
    // "level:N" stands for a whole family of names and cannot be pressed as written; Controls in
    // DriverControls.cpp leaves out names with a colon for this reason.
    for (const char* extra : {"level:N", "popup:yes", "popup:no"}) names.push_back(extra);
    return names;
}

float PressHeight(const std::string& name) {
    return name == "overlay" ? 0.95f : 0.5f;
}

engine::Object* FindControl(engine::Runtime& rt, const std::string& name, std::string& error) {
    MenuManager* menu = Menu(rt);
    if (menu == nullptr) {
        error = "the menu has no controller";
        return nullptr;
    }
    if (name.rfind("level:", 0) == 0) {
        char* end = nullptr;
        long index = std::strtol(name.c_str() + 6, &end, 10);
        // Accepts only a complete number inside the grid. "level:" has no digits, "level:3x"
        // leaves a rest, "level:-1" is negative, and with 20 buttons "level:20" is one too many.
        if (end == name.c_str() + 6 || *end != '\0' || index < 0 ||
            index >= static_cast<long>(menu->levelToggles.size())) {
            error = "no level button \"" + name + "\"; the grid has " +
                    std::to_string(menu->levelToggles.size()) + " (level:0 ...)";
            return nullptr;
        }
        return menu->levelToggles[static_cast<size_t>(index)].Get();
    }
    if (name == "popup:yes" || name == "popup:no") {
        // With pop-ups stacked, the answer goes to the upper one, the same one a player could
        // reach.
        PopUp* p = TopPopUp(rt);
        engine::Button* b = p ? (name == "popup:yes" ? p->yesButton : p->noButton).Get() : nullptr;
        if (b == nullptr) error = "no pop-up is open";
        return b ? &b->GetObject() : nullptr;
    }
    auto it = Controls().find(name);
    if (it == Controls().end()) {
        // This bare word marks a name outside the table; a name that is in the table but whose
        // object is absent gets the longer text below.
        error = "unknown";
        return nullptr;
    }
    engine::Object* o = FindPath(rt, it->second);
    if (o == nullptr) error = "the menu has no \"" + it->second + "\"";
    return o;
}

json State(engine::Runtime& rt) {
    json state;
    MenuManager* menu = Menu(rt);
    // Without a menu the result is JSON null, not an empty object.
    if (menu == nullptr) return state;
    auto on = [](const engine::Ref<CanvasFadeUtility>& f) { return f && f->canvasOn; };
    json panels = {{"main", on(menu->uiCanvasFade)},
                   {"levels", on(menu->levelsCanvasFade)},
                   {"settings", on(menu->settingsCanvasFade)},
                   {"credits", on(menu->creditCanvasFade)},
                   {"overlay", on(menu->overlayCanvasFade)}};
    state["panels"] = panels;
    // If several panels are on at once, the last in this order is named: main and settings
    // together give "settings". The overlay is left out, since it lies over a panel and is not one
    // itself.
    std::string panel = "none";
    for (const char* p : {"main", "levels", "settings", "credits"}) {
        if (panels[p].get<bool>()) panel = p;
    }
    state["panel"] = panel;

    json grid = json::array();
    for (size_t i = 0; i < menu->levelToggles.size(); ++i) {
        engine::Object* o = menu->levelToggles[i].Get();
        LevelToggle* t = o ? o->GetComponent<LevelToggle>() : nullptr;
        // A skipped button leaves a gap in the indices, so "index" still matches the name
        // "level:<index>" that FindControl takes.
        if (t == nullptr) continue;
        engine::Image* inner = t->inner.Get();
        engine::Image* outer = t->outer.Get();
        engine::Text* number = o->GetComponentInChildren<engine::Text>();
        // The inner colour is looked up in two palettes: "accent" in colorSet, and only for an
        // unlocked level, "fill" in uiColors. Each is -1 when the colour is no entry of its
        // palette.
        grid.push_back(
            {{"index", i},
             {"world", t->worldNum},
             {"level", t->levelNum},
             {"locked", t->locked},
             {"interactable", t->button && t->button->interactable},
             {"sprite", inner ? inner->sprite : ""},
             {"accent", inner && !t->locked ? EntryOf(menu->colorSet, inner->color) : -1},
             {"fill", inner ? EntryOf(menu->uiColors, inner->color) : -1},
             {"outer", outer ? EntryOf(menu->uiColors, outer->color) : -1},
             {"number", number ? number->text : ""},
             {"pos",
              json::array({o->GetTransform().Position().x, o->GetTransform().Position().y})}});
    }
    state["grid"] = grid;
    json bars = Bars(*menu, menu->unlockedSplines, "unlocked");
    for (const json& b : Bars(*menu, menu->lockedSplines, "locked")) bars.push_back(b);
    state["bars"] = bars;

    state["tabs"] = {{"display", Tab(menu->tab_Display)},
                     {"resolution", Tab(menu->tab_Resolution)}};
    state["toggles"] = {
        {"sound", Toggle(menu->bt_Sound, menu->bt_Sound ? menu->bt_Sound->colorSet : nullptr)},
        {"darkmode",
         Toggle(menu->bt_DarkMode, menu->bt_DarkMode ? menu->bt_DarkMode->colorSet : nullptr)}};
    // The first background image stands for the whole list.
    state["background"] = menu->_bgList.empty() || !menu->_bgList.front()
                              ? -1
                              : EntryOf(menu->uiColors, menu->_bgList.front()->color);

    if (LanguageManager* lm = menu->languageManager.Get()) {
        state["language"] = lm->currentLanguage;
        json labels;
        for (const LanguageManager::MenuLabel& m : LanguageManager::MenuLabels()) {
            // Each record holds a pointer to a member, which picks that label's text reference out
            // of this LanguageManager.
            labels[std::string(m.name)] = Label(lm->*m.label);
        }
        // The credits' own lines, which the language records do not hold.
        labels["creditsDesign"] = Label(lm->creditsDesign);
        labels["creditsBuiltWith"] = Label(lm->creditsBuiltWith);
        labels["creditsLibraries"] = Label(lm->creditsLibraries);
        if (!lm->creditsTeam.empty()) labels["creditsTeam"] = Label(lm->creditsTeam.front());
        state["labels"] = labels;
        state["language_button"] =
            lm->buttonImage ? EntryOf(lm->colorSet, lm->buttonImage->color) : -1;
    }

    json popups = json::array();
    if (engine::RectTransform* holder = menu->t_popUp.Get()) {
        engine::Transform& t = holder->GetTransform();
        // Listed in child order, so the last entry is the topmost pop-up, the one that "popup:yes"
        // and "popup:no" answer.
        for (int i = 0; i < t.ChildCount(); ++i) {
            engine::Object& o = t.GetChild(i)->GetObject();
            PopUp* p = o.GetComponent<PopUp>();
            if (p == nullptr || o.IsDestroyed()) continue;
            glm::vec3 pos = o.GetTransform().LocalPosition();
            popups.push_back(
                {{"message", TextOf(p->message)},
                 {"yes", TextOf(p->yes)},
                 {"no", TextOf(p->no)},
                 {"font", p->message && p->message->font ? p->message->font->Family() : ""},
                 {"y", pos.y}});
        }
    }
    state["popups"] = popups;
    // The driver's common key for what pop-ups show: the texts, or null when none is open.
    state["popup"] = popups.empty() ? json(nullptr) : popups;
    if (AutoScroll* scroll = menu->creditsAutoScroll.Get()) {
        engine::ScrollRect* view = scroll->scrollRect.Get();
        engine::RectTransform* c = view ? view->content.Get() : nullptr;
        state["credits"] = {{"auto_scroll", scroll->autoScroll},
                            {"offset", c ? c->GetTransform().LocalPosition().y : 0.0f}};
    }
    // Read from the screen itself, so it tells the mode in force even while the display tab shows
    // another choice.
    state["fullscreen"] = engine::Screen::FullScreen();
    return state;
}

}  // namespace torvy::drive::menu
