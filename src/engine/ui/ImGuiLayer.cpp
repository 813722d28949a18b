/*
 * Draws immediate-mode panels over the scene. Pointer events collect in a queue until the render
 * system asks for overlay items; BuildOverlay then feeds part of the queue to ImGui, runs the
 * panels, records where their windows stand and turns the draw commands into meshes. The recorded
 * rectangles answer Covers until the next build, so pointer code asks about the last built frame.
 * ImGui counts y down from the top and the engine counts it up from the bottom, so y is flipped
 * wherever the two meet. The ImGui context is current only during construction and the build.
 */
#include "engine/ui/ImGuiLayer.h"

#include <algorithm>
#include <cstring>

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/core/Time.h"
#include "engine/input/PointerEvents.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/DropdownField.h"

namespace engine {
namespace {

// The triangles of one draw command: only the vertices it uses, renumbered from 0, with y up.
Mesh CommandMesh(const ImDrawList& list, const ImDrawCmd& cmd, float height) {
    Mesh fresh;
    fresh.name = "ImGui";
    uint32_t lowest = UINT32_MAX;
    uint32_t highest = 0;
    for (unsigned i = 0; i < cmd.ElemCount; ++i) {
        // Indices are relative to the command's VtxOffset: with offset 100, indices 4, 5, 6 mean
        // vertices 104 to 106, which end up as 0, 1, 2 once the lowest is subtracted.
        uint32_t v = cmd.VtxOffset + list.IdxBuffer[static_cast<int>(cmd.IdxOffset + i)];
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    for (uint32_t v = lowest; v <= highest; ++v) {
        const ImDrawVert& vx = list.VtxBuffer[static_cast<int>(v)];
        fresh.positions.emplace_back(vx.pos.x, height - vx.pos.y, 0.0f);
        fresh.uvs.emplace_back(vx.uv.x, vx.uv.y);
        ImVec4 c = ImGui::ColorConvertU32ToFloat4(vx.col);
        fresh.colors.emplace_back(c.x, c.y, c.z, c.w);
    }
    for (unsigned i = 0; i < cmd.ElemCount; ++i) {
        uint32_t v = cmd.VtxOffset + list.IdxBuffer[static_cast<int>(cmd.IdxOffset + i)];
        fresh.indices.push_back(v - lowest);
    }
    return fresh;
}

// An unchanged command keeps its mesh and version, so an idle panel adds no redraw.
void KeepOrReplace(Mesh& mesh, Mesh&& fresh) {
    if (mesh.positions == fresh.positions && mesh.uvs == fresh.uvs && mesh.colors == fresh.colors &&
        mesh.indices == fresh.indices) {
        return;
    }
    // The move overwrites the version along with the rest, so the old number is saved first and
    // counted on from there.
    uint64_t version = mesh.version;
    mesh = std::move(fresh);
    mesh.RecalculateBounds();
    mesh.version = version + 1;
}

// A command's clip rectangle in screen pixels, y up, within the screen.
ClipRect CommandClip(const ImDrawCmd& cmd, float width, float height) {
    int x0 = static_cast<int>(std::max(cmd.ClipRect.x, 0.0f));
    int x1 = static_cast<int>(std::min(cmd.ClipRect.z, width));
    // The clip rectangle holds left, top, right, bottom with y down, so its bottom edge gives the
    // lower y: on a 720 high screen, 100 to 300 becomes 420 to 620. A rectangle wholly off the
    // screen ends with zero size, not a negative one.
    int y0 = static_cast<int>(std::max(height - cmd.ClipRect.w, 0.0f));
    int y1 = static_cast<int>(std::min(height - cmd.ClipRect.y, height));
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

}  // namespace

ImGuiLayer::ImGuiLayer(Runtime& runtime) : RuntimeService(runtime) {
    IMGUI_CHECKVERSION();
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // No settings file: the panel lays itself out the same way every run.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui::GetStyle().WindowRounding = 4.0f;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    // Asking for the pixels also builds the atlas, which ImGui needs before its first frame.
    io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    fontAtlas_ = std::make_shared<Texture>();
    fontAtlas_->Resize(width, height);
    std::memcpy(fontAtlas_->pixels.data(), pixels,
                static_cast<size_t>(width) * static_cast<size_t>(height));
    fontAtlas_->MarkChanged();
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(fontAtlas_.get()));
    ImGui::SetCurrentContext(previous);

    // The three hooks below capture this, so the destructor has to take each of them back.
    listenerId_ =
        runtime_.Service<InputSystem>().AddPointerListener([this](const RawPointerEvent& e) {
            // Bounded: a runtime that never draws never drains the queue.
            if (pending_.size() < 1024) pending_.push_back(e);
        });
    overlayId_ = runtime_.Service<RenderSystem>().AddOverlaySource(
        [this](std::vector<DrawItem>& out) { BuildOverlay(out); });
    runtime_.Service<PointerEvents>().overlayCovers = [this](glm::vec2 screen) {
        return Covers(screen);
    };
}

ImGuiLayer::~ImGuiLayer() {
    if (auto* render = runtime_.FindService<RenderSystem>())
        render->RemoveOverlaySource(overlayId_);
    if (auto* input = runtime_.FindService<InputSystem>())
        input->RemovePointerListener(listenerId_);
    if (auto* pointers = runtime_.FindService<PointerEvents>()) pointers->overlayCovers = nullptr;
    ImGui::DestroyContext(context_);
}

int ImGuiLayer::AddPanel(Panel panel) {
    // Ids only count up, so the id of a removed panel never comes to mean a later one.
    panels_.emplace_back(nextPanelId_, std::move(panel));
    return nextPanelId_++;
}

void ImGuiLayer::RemovePanel(int id) {
    std::erase_if(panels_, [id](const auto& p) { return p.first == id; });
}

bool ImGuiLayer::Covers(glm::vec2 screen) const {
    // Each entry is left, bottom, width, height in y-up pixels; the edges count as inside.
    return std::any_of(windows_.begin(), windows_.end(), [&](const glm::vec4& w) {
        return screen.x >= w.x && screen.x <= w.x + w.z && screen.y >= w.y && screen.y <= w.y + w.w;
    });
}

// Works only inside a running panel, where the context is current and a frame is open. EndCombo
// may be called only when BeginCombo returned true.
void ImGuiLayer::Combo(const char* label, DropdownField& field) {
    const char* preview =
        field.HasChoice() ? field.choices[static_cast<size_t>(field.index())].c_str() : "";
    if (!ImGui::BeginCombo(label, preview)) return;
    for (size_t i = 0; i < field.choices.size(); ++i) {
        bool chosen = static_cast<int>(i) == field.index();
        // The position serves as the id, so two choices with the same text stay separate entries.
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Selectable(field.choices[i].c_str(), chosen))
            field.SetIndex(static_cast<int>(i));
        ImGui::PopID();
    }
    ImGui::EndCombo();
}

// ImGui sees one button state per frame, so a press and release queued together must be spread
// over several. With the pointer at (10, 10), a press and release at (50, 50) take three frames:
// move there, press, release.
void ImGuiLayer::FeedPointer(float screenHeight) {
    // Positions move freely; a button change ends this frame's share of the queue.
    while (!pending_.empty()) {
        RawPointerEvent e = pending_.front();
        bool down = e.kind == RawPointerEvent::Kind::Down ? true
                    : e.kind == RawPointerEvent::Kind::Up ? false
                                                          : mouseDown_;
        if (down != mouseDown_ && mouse_ != glm::vec2(e.position.x, screenHeight - e.position.y)) {
            // Hover the new place for a frame before pressing there, as a real mouse would.
            mouse_ = glm::vec2(e.position.x, screenHeight - e.position.y);
            // The event stays in the queue; next frame the positions match and the press or
            // release goes through.
            break;
        }
        pending_.pop_front();
        mouse_ = glm::vec2(e.position.x, screenHeight - e.position.y);
        if (down != mouseDown_) {
            mouseDown_ = down;
            break;
        }
    }
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(mouse_.x, mouse_.y);
    io.MouseDown[0] = mouseDown_;
}

void ImGuiLayer::BuildOverlay(std::vector<DrawItem>& out) {
    if (panels_.empty()) {
        // With no panels nothing may be covered, and old events must not reach a panel added
        // later.
        windows_.clear();
        pending_.clear();
        return;
    }
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    const float width = static_cast<float>(Screen::Width());
    const float height = static_cast<float>(Screen::Height());
    // The order matters: the windows and draw data read next are those RunPanels has just
    // finished.
    RunPanels(width, height);
    RecordWindows(height);
    AppendDrawCommands(*ImGui::GetDrawData(), width, height, out);
    ImGui::SetCurrentContext(previous);
}

void ImGuiLayer::RunPanels(float width, float height) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(width, height);
    // ImGui requires a time step above zero, which a first or paused frame might not give.
    io.DeltaTime = std::max(Time::UnscaledDeltaTime(), 1.0f / 1000.0f);
    FeedPointer(height);
    ImGui::NewFrame();
    // A copy: a panel may add or remove panels.
    std::vector<std::pair<int, Panel>> panels = panels_;
    // Because of the copy, a panel removed during this loop still runs this frame, and one added
    // waits for the next.
    for (auto& [id, panel] : panels) panel();
    ImGui::Render();
    ++frames_;
}

void ImGuiLayer::RecordWindows(float height) {
    windows_.clear();
    // The internal list also holds popups and child windows, so an open combo list covers the
    // pointer too.
    for (ImGuiWindow* w : context_->Windows) {
        if (!w->Active || w->Hidden) continue;
        // Pos is the top left corner; subtracting the height as well gives the bottom edge.
        windows_.emplace_back(w->Pos.x, height - w->Pos.y - w->Size.y, w->Size.x, w->Size.y);
    }
}

void ImGuiLayer::AppendDrawCommands(const ImDrawData& data, float width, float height,
                                    std::vector<DrawItem>& out) {
    // Meshes are matched to commands by their place in the frame, so a command added early shifts
    // the later ones onto other slots and replaces those meshes.
    size_t used = 0;
    for (int l = 0; l < data.CmdListsCount; ++l) {
        const ImDrawList* list = data.CmdLists[l];
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback != nullptr || cmd.ElemCount == 0) continue;
            if (used == cache_.size()) cache_.push_back({std::make_shared<Mesh>()});
            KeepOrReplace(*cache_[used].mesh, CommandMesh(*list, cmd, height));
            DrawItem item;
            item.mesh = cache_[used].mesh;
            // Every command is drawn with the font atlas; the command's own texture id is not
            // consulted.
            item.texture = fontAtlas_;
            item.clip = true;
            item.clipRect = CommandClip(cmd, width, height);
            item.Stamp();
            out.push_back(std::move(item));
            ++used;
        }
    }
    // Drops the slots this frame did not reach, so the cache shrinks with the panels.
    cache_.resize(used);
}

}  // namespace engine
