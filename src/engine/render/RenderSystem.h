#pragma once
// Drawing, as a runtime service on the draw phase: collects every visible renderer per camera,
// sorts, adds the overlay, and hands the frame to the back end, unless it equals the frame
// drawn last and nothing asked for a redraw, in which case nothing is rasterised or shown.
// When only a small part of the picture changed (a hint's dot, a hover, a moving piece) and the
// back end keeps its last frame, only the rectangle around what changed is drawn again, over
// the last frame: the pixels are those of a whole redraw, at a cost that follows the part.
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
    // On by default; off, every changed frame is drawn whole (same pixels, slower).
    void SetDrawInPart(bool on) { drawInPart_ = on; }
    // A change over more than this share of the frame redraws it whole.
    static constexpr double kMaxPartShare = 0.5;
    // The pixels that differ between drawing `before` and drawing `after`, all of them inside
    // `damage` (empty when the two draw alike); false when `after` must be drawn whole: another
    // size, other cameras, or a change over more than kMaxPartShare of the frame.
    static bool FindDamage(const DrawFrame& before, const DrawFrame& after, ClipRect& damage);
    // Items this many pixels or more outside a camera's view are left out of its pass: a
    // shape's antialiasing fringe reaches a pixel or two past its mesh.
    static constexpr float kCullMarginPixels = 4.0f;

    // Builds the current frame without drawing it.
    void BuildFrame(DrawFrame& out) const;
    const DrawFrame& LastFrame() const { return last_; }

    uint64_t RasterisedFrames() const { return rasterised_; }
    uint64_t SkippedFrames() const { return skipped_; }
    // Of the rasterised frames, those drawn in part; and the part the last of them drew.
    uint64_t PartFrames() const { return partFrames_; }
    const ClipRect& LastDamage() const { return lastDamage_; }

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
    uint64_t partFrames_ = 0;
    ClipRect lastDamage_;
    bool changedLastFrame_ = true;
    bool joinDraws_ = true;
    bool drawInPart_ = true;
    // Kept from frame to frame, so building one allocates nothing once the board is steady.
    mutable std::vector<SortKey> keys_;
    mutable std::vector<uint32_t> indices_;
    mutable std::vector<uint32_t> sorted_;
    // The two frames' items, pass by pass, as the frame is compared with the one drawn last.
    std::vector<const DrawItem*> damageWas_;
    std::vector<const DrawItem*> damageIs_;
};

}  // namespace engine
