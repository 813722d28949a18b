/*
 * Turns shape descriptions into shared meshes and keeps a registry of them by name. A sprite
 * builds its native mesh on construction, then builds variants on demand: MeshAcross changes curve
 * resolution at the native size, MeshAt changes the size itself. Both store results in mutable
 * members without locking, so calls on one sprite must not overlap between threads. The registry
 * fills itself with the built-in shapes on first access, and Add can later replace them.
 */
#include "engine/render/Sprite.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/log/Log.h"

namespace engine {
// Build reads spec_ and builder_, so both must stay declared before native_ in the class: members
// initialise in declaration order.
Sprite::Sprite(std::string spriteName, ShapeSpec shapeSpec, glm::vec2 nativeSize)
    : name_(std::move(spriteName)),
      spec_(shapeSpec),
      size_(nativeSize),
      native_(Build(nativeSize)) {}

// spec_ keeps its defaults here, so Shape() does not describe what the builder draws.
Sprite::Sprite(std::string spriteName, Builder builder, glm::vec2 nativeSize)
    : name_(std::move(spriteName)),
      builder_(std::move(builder)),
      size_(nativeSize),
      native_(Build(nativeSize)) {}

std::shared_ptr<const Mesh> Sprite::Build(glm::vec2 size) const {
    return Build(size, spec_);
}

// An empty builder falls through to the ShapeSpec path.
std::shared_ptr<const Mesh> Sprite::Build(glm::vec2 size, const ShapeSpec& shapeSpec) const {
    auto mesh = std::make_shared<Mesh>();
    if (builder_) {
        mesh->Clear();
        builder_(*mesh, size);
        mesh->RecalculateBounds();
    } else {
        shapes::Build(*mesh, shapeSpec, size);
    }
    return mesh;
}

// Example: if 40 segments suit the full ellipse, a half ellipse gets 20, below its default 48, so
// a coarser mesh is built.
std::shared_ptr<const Mesh> Sprite::MeshAcross(float pixels) const {
    bool curved = spec_.kind == ShapeKind::Ellipse || spec_.kind == ShapeKind::HalfEllipse;
    if (builder_ || !curved || spec_.segments > 0) return native_;
    int segments = shapes::EllipseSegmentsAcross(pixels);
    if (spec_.kind == ShapeKind::HalfEllipse) segments /= 2;
    if (segments >= (spec_.kind == ShapeKind::HalfEllipse ? shapes::kHalfEllipseSegments
                                                          : shapes::kEllipseSegments)) {
        return native_;
    }
    // Segment counts come in steps of 8 from 16 to 96, so this list stays short and needs no
    // eviction.
    for (const auto& [count, mesh] : bySegments_) {
        if (count == segments) return mesh;
    }
    ShapeSpec coarser = spec_;
    coarser.segments = segments;
    bySegments_.emplace_back(segments, Build(size_, coarser));
    return bySegments_.back().second;
}

// Sizes match by exact float equality, so a continuously changing size builds a new mesh for each
// distinct value.
std::shared_ptr<const Mesh> Sprite::MeshAt(glm::vec2 size) const {
    if (size == size_) return native_;
    for (size_t i = 0; i < cache_.size(); ++i) {
        if (cache_[i].first != size) continue;
        if (i + 1 != cache_.size()) {
            // Moves the hit to the back, keeping the others in order: A B C becomes B C A when A
            // is found.
            std::rotate(cache_.begin() + static_cast<std::ptrdiff_t>(i),
                        cache_.begin() + static_cast<std::ptrdiff_t>(i) + 1, cache_.end());
        }
        return cache_.back().second;
    }
    // The front entry is the least recently used. Callers still holding its mesh keep it alive
    // through their shared pointer.
    if (cache_.size() >= kCacheLimit) cache_.erase(cache_.begin());
    cache_.emplace_back(size, Build(size));
    return cache_.back().second;
}

namespace SpriteLibrary {
namespace {

struct Library {
    std::map<std::string, std::shared_ptr<const Sprite>, std::less<>> sprites;
    std::set<std::string, std::less<>> warned;

    void Put(std::string name, ShapeSpec shapeSpec, glm::vec2 size = glm::vec2(1.0f)) {
        sprites[name] = Sprite::Create(name, shapeSpec, size);
    }
    // The shape and its outline.
    void PutPair(const std::string& name, ShapeSpec shapeSpec, glm::vec2 size = glm::vec2(1.0f)) {
        Put(name, shapeSpec, size);
        // The spec is a by-value copy, so the caller's stays filled.
        shapeSpec.outline = 0.1f;
        Put(name + "_outline", shapeSpec, size);
    }

    Library() {
        auto polygon = [](int sides, float rotation) {
            ShapeSpec s;
            s.kind = ShapeKind::Polygon;
            s.sides = sides;
            s.rotationDegrees = rotation;
            return s;
        };
        // Regular polygons are one unit wide and as tall as keeps them regular.
        auto regular = [&](const char* name, int sides, float rotation) {
            // A hexagon turned by 30 degrees comes out 1 wide and about 0.866 tall.
            PutPair(name, polygon(sides, rotation),
                    glm::vec2(1.0f, shapes::PolygonAspect(sides, rotation)));
        };
        // The default spec is a rounded rectangle with radius 0, hence sharp corners.
        PutPair("square", ShapeSpec{});
        regular("triangle", 3, 0.0f);
        regular("pentagon", 5, 0.0f);
        // Flat top and bottom, so they rest on a row of the board.
        regular("hexagon", 6, 30.0f);
        regular("octagon", 8, 22.5f);
        ShapeSpec ellipse;
        ellipse.kind = ShapeKind::Ellipse;
        PutPair("circle", ellipse);
        ShapeSpec ring = ellipse;
        ring.outline = 0.2f;
        Put("ring", ring);
        ShapeSpec half;
        half.kind = ShapeKind::HalfEllipse;
        PutPair("halfcircle", half, glm::vec2(1.0f, 0.5f));
        ShapeSpec rounded;
        rounded.cornerRadius = 0.25f;
        PutPair("roundedRect", rounded);
    }
};

Library& Instance() {
    static Library library;
    return library;
}

}  // namespace

std::shared_ptr<const Sprite> Get(std::string_view name) {
    Library& lib = Instance();
    auto it = lib.sprites.find(name);
    if (it != lib.sprites.end()) return it->second;
    // emplace reports true just for the first insertion, which limits the warning to once per
    // name.
    if (lib.warned.emplace(name).second) Log::Warning("No sprite named \"{0}\"", name);
    return nullptr;
}

bool Contains(std::string_view name) {
    return Instance().sprites.contains(name);
}

void Add(std::shared_ptr<const Sprite> sprite) {
    if (!sprite) return;
    // The move empties the pointer inside the assignment, after Name() has supplied the key.
    Instance().sprites[sprite->Name()] = std::move(sprite);
}

// Names come out in the map's sorted order, not the order they were added.
std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& [name, sprite] : Instance().sprites) names.push_back(name);
    return names;
}

}  // namespace SpriteLibrary

}  // namespace engine
