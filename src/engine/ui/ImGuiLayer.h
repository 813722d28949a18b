#pragma once
// The document-style widget kit of the authoring panel: Dear ImGui, drawn over the game.
//
// Panels register a function that issues ImGui calls; once a frame, while the renderer builds
// the frame's overlay, the layer starts an ImGui frame fed with the engine's pointer, runs every
// panel, and turns ImGui's triangles into overlay items of the renderer (one per ImGui draw
// command, with its clip rectangle, on ImGui's font atlas as the coverage texture). So the panel
// draws on any back end the game draws on, offscreen screenshots included, and runs headless too.
//
// Pointer presses over a panel's window do not reach the world or the game's UI. Pointer events
// are replayed to ImGui one button change a frame, so a press and release fed in one frame still
// make a click.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/DrawList.h"

struct ImGuiContext;
struct ImDrawData;

namespace engine {

class DropdownField;

class ImGuiLayer : public RuntimeService {
  public:
    explicit ImGuiLayer(Runtime& runtime);
    ~ImGuiLayer() override;

    using Panel = std::function<void()>;
    int AddPanel(Panel panel);
    void RemovePanel(int id);

    // Whether a screen point (pixels, y up) lies over a window drawn in the last frame.
    bool Covers(glm::vec2 screen) const;

    // A combo box over a dropdown field; a pick is reported through the field's SetIndex.
    static void Combo(const char* label, DropdownField& field);

    // Frames that ran the panels, for tests.
    uint64_t Frames() const { return frames_; }

  private:
    void BuildOverlay(std::vector<DrawItem>& out);
    // The steps of BuildOverlay: an ImGui frame of every panel, the windows it showed, and its
    // draw commands as overlay items.
    void RunPanels(float width, float height);
    void RecordWindows(float height);
    void AppendDrawCommands(const ImDrawData& data, float width, float height,
                            std::vector<DrawItem>& out);
    void FeedPointer(float screenHeight);

    ImGuiContext* context_ = nullptr;
    std::shared_ptr<Texture> fontAtlas_;
    std::vector<std::pair<int, Panel>> panels_;
    int nextPanelId_ = 1;
    int overlayId_ = 0;
    int listenerId_ = 0;
    std::deque<RawPointerEvent> pending_;
    glm::vec2 mouse_{-1.0f};
    bool mouseDown_ = false;
    std::vector<glm::vec4> windows_;  // x, y, width, height in screen pixels, y up
    struct CachedItem {
        std::shared_ptr<Mesh> mesh;
    };
    std::vector<CachedItem> cache_;
    uint64_t frames_ = 0;
};

}  // namespace engine
