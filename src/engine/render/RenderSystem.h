#pragma once
// Drawing, as a runtime service on the draw phase: collects every visible renderer per camera,
// sorts, adds the overlay, and hands the frame to the back end, unless it equals the frame
// drawn last and nothing asked for a redraw, in which case nothing is rasterised or shown.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderBackend.h"

namespace engine {

class RenderSystem : public RuntimeService {
  public:
    // Appends screen-space items to the overlay, in the order they are to be drawn.
    using OverlaySource = std::function<void(std::vector<DrawItem>& overlay)>;

    explicit RenderSystem(Runtime& runtime);

    void Draw() override;
    // Zero while frames keep changing: the last frame drawn differed from the one before.
    double SecondsUntilWork() const override;

    // Null draws nothing (headless); frames are still built and counted.
    void SetBackend(std::shared_ptr<RenderBackend> backend);
    RenderBackend* Backend() const { return backend_.get(); }
    // The window was exposed or resized: draw the next frame even if it is unchanged.
    void Invalidate() { invalid_ = true; }

    int AddOverlaySource(OverlaySource source);
    void RemoveOverlaySource(int id);

    // On by default; off, every item is drawn with a call of its own (same pixels, slower).
    void SetJoinDraws(bool on) { joinDraws_ = on; }
    // Items this many pixels or more outside a camera's view are left out of its pass: a
    // shape's antialiasing fringe reaches a pixel or two past its mesh.
    static constexpr float kCullMarginPixels = 4.0f;

    // Builds the current frame without drawing it.
    void BuildFrame(DrawFrame& out) const;
    const DrawFrame& LastFrame() const { return last_; }

    uint64_t RasterisedFrames() const { return rasterised_; }
    uint64_t SkippedFrames() const { return skipped_; }

  private:
    struct Overlay {
        int id;
        OverlaySource source;
    };

    std::shared_ptr<RenderBackend> backend_;
    std::vector<Overlay> overlays_;
    int nextOverlayId_ = 1;
    DrawFrame current_;
    DrawFrame last_;
    bool hasLast_ = false;
    bool invalid_ = false;
    uint64_t rasterised_ = 0;
    uint64_t skipped_ = 0;
    bool changedLastFrame_ = true;
    bool joinDraws_ = true;
    // Kept from frame to frame, so building one allocates nothing once the board is steady.
    mutable std::vector<SortKey> keys_;
    mutable std::vector<uint32_t> indices_;
    mutable std::vector<uint32_t> sorted_;
};

}  // namespace engine
