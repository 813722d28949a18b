#pragma once
// Draws the UI: turns every canvas's draw list into screen-space overlay items of the renderer,
// above the world, canvases in sorting order. Images become their vector sprites (built at the
// rectangle's size when sliced), texts quads on their glyph atlas pages, with the panel groups'
// alpha and the masks' clip rectangles as the lists carry them.
//
// Items that equal the ones drawn last keep their meshes, so an unchanged UI builds an overlay
// equal to the last one and adds no redraw.
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/render/DrawList.h"
#include "engine/ui/DrawList.h"

namespace engine {

class UiRenderBridge : public RuntimeService {
  public:
    // Joins the runtime's renderer; the UI service is looked up each frame, so a runtime without
    // UI draws none.
    explicit UiRenderBridge(Runtime& runtime);
    ~UiRenderBridge() override;

    // Appends one overlay item per UI item, in list order.
    void AppendOverlay(const std::vector<CanvasDrawList>& lists, std::vector<DrawItem>& out);

  private:
    struct CanvasCache {
        CanvasDrawList list;
        std::vector<DrawItem> items;
    };
    DrawItem Convert(const UiDrawItem& item) const;

    std::vector<CanvasCache> cache_;
    int overlayId_ = 0;
};

}  // namespace engine
