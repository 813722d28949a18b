#pragma once
// What a renderer draws with. Renderers hold materials by shared pointer, so a colour set on a
// material recolours every renderer using it; Copy makes an independent one on purpose.
#include <memory>
#include <string>

#include "engine/render/Color.h"

namespace engine {

class Material {
  public:
    Material() = default;
    explicit Material(std::string materialName, Color materialColor = Color(1.0f))
        : name(std::move(materialName)), color(materialColor) {}

    static std::shared_ptr<Material> Create(std::string name, Color color = Color(1.0f)) {
        return std::make_shared<Material>(std::move(name), color);
    }

    // A new material with the same values that shares nothing with this one.
    std::shared_ptr<Material> Copy() const { return std::make_shared<Material>(*this); }

    std::string name = "Material";
    Color color{1.0f};
};

}  // namespace engine
