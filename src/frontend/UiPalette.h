#pragma once
// Reading a palette entry by index for the themed widgets. The palettes are scene data; an entry
// the palette lacks leaves the element as it is rather than painting it a guess.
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

}  // namespace UiPalette
