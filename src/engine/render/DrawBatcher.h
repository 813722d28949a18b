#pragma once
// Joins draw items that follow each other in draw order and draw alike (same texture, same clip)
// into runs drawn with one call: their vertices placed in the world (or on the screen) and tinted
// with the item's colour here, so the run draws with the pass's matrix and a white colour alone.
// Painting order inside a call is the order of its triangles, so joining adjacent items leaves
// the pixels as they were. Big meshes stay on their own: their vertices are uploaded once and
// drawn from there, which is cheaper than placing them again whenever a neighbour moves.
#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/DrawList.h"

namespace engine {

struct DrawRun {
    bool joined = false;  // false: one item, drawn from its own buffers
    uint32_t first = 0;   // the run's items in DrawBatcher::Items()
    uint32_t count = 0;
};

class DrawBatcher {
  public:
    // Interleaved position (3), uv (2), colour (4) and fringe (3), as the GL renderer reads them.
    static constexpr int kFloatsPerVertex = 12;
    // Meshes up to this many vertices are placed on the CPU and joined.
    static constexpr size_t kMaxJoinedVertices = 200;

    // Off, every item is a run of its own.
    bool enabled = true;

    // Forgets every run (their storage is kept for the next frame).
    void Clear();
    // Adds the item after the last one, joining it to the last run when it can be.
    void Add(const DrawItem& item);
    // The next item starts a new run whatever it is (a camera pass ends here).
    void Break() { open_ = false; }

    const std::vector<DrawRun>& Runs() const { return runs_; }
    std::span<const DrawItem* const> ItemsOf(const DrawRun& run) const {
        return std::span<const DrawItem* const>(items_).subspan(run.first, run.count);
    }

    // Whether the item can be placed on the CPU without changing what it draws.
    static bool Joinable(const DrawItem& item);
    // The items' vertices, placed and tinted, and their triangles, one after the other.
    static void Place(std::span<const DrawItem* const> items, std::vector<float>& vertices,
                      std::vector<uint32_t>& indices);

  private:
    static bool SameState(const DrawItem& a, const DrawItem& b);

    std::vector<DrawRun> runs_;
    std::vector<const DrawItem*> items_;
    bool open_ = false;  // the last run is joined and takes more items
};

}  // namespace engine
