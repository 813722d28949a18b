#pragma once
// Reading a palette entry by index for the themed widgets. The palettes are scene data; an entry
// the palette lacks leaves the element as it is rather than painting it a guess.
#include <memory>

#include "engine/render/Color.h"
#include "track/ColorSet.h"

namespace UiPalette {

// Writes entry `index` of `set` into `target`, keeping `target` when there is no such entry.
inline void Paint(const ColorSet* set, int index, engine::Color& target) {
    if (const engine::Color* entry = PaletteEntry(set, index)) target = *entry;
}

// The same for anything with a `color` field behind a handle.
template <typename RefT>
void PaintRef(const ColorSet* set, int index, const RefT& ref) {
    if (auto* graphic = ref.Get()) Paint(set, index, graphic->color);
}

// The same from a palette the widget holds shared with the content it came from.
inline void Paint(const std::shared_ptr<const ColorSet>& set, int index, engine::Color& target) {
    Paint(set.get(), index, target);
}
template <typename RefT>
void PaintRef(const std::shared_ptr<const ColorSet>& set, int index, const RefT& ref) {
    PaintRef(set.get(), index, ref);
}

}  // namespace UiPalette
