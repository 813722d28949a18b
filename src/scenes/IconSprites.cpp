#include "scenes/IconSprites.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "engine/render/Shapes.h"
#include "engine/render/Sprite.h"

namespace IconSprites {
namespace {

using Contour = std::vector<glm::vec2>;
using Parts = std::vector<Contour>;

// One weight for every stroke of every icon, so the set reads as one family; the strokes of the
// small marks beside the speaker and across the notes are a little lighter.
constexpr float kStroke = 0.13f;
constexpr float kThin = 0.085f;
constexpr int kArcSegments = 24;
constexpr int kDiscSegments = 40;

Contour Moved(Contour c, glm::vec2 by) {
    for (glm::vec2& p : c) p += by;
    return c;
}

Contour Turned(Contour c, float degrees) {
    float a = glm::radians(degrees);
    float cs = std::cos(a);
    float sn = std::sin(a);
    for (glm::vec2& p : c) p = {p.x * cs - p.y * sn, p.x * sn + p.y * cs};
    return c;
}

// A straight stroke with round ends.
Contour Bar(glm::vec2 from, glm::vec2 to, float width) {
    glm::vec2 d = to - from;
    float length = glm::length(d);
    Contour c = engine::shapes::RoundedRectContour({length + width, width}, width * 0.5f, 6);
    return Moved(Turned(std::move(c), glm::degrees(std::atan2(d.y, d.x))), (from + to) * 0.5f);
}

Contour Disc(glm::vec2 centre, float radius) {
    return Moved(engine::shapes::EllipseContour(glm::vec2(radius * 2.0f), kDiscSegments), centre);
}

Contour Oval(glm::vec2 centre, glm::vec2 radii, float degrees) {
    return Moved(Turned(engine::shapes::EllipseContour(radii * 2.0f, kDiscSegments), degrees),
                 centre);
}

// A stroke along a circular arc (angles in degrees), its two ends rounded.
Parts Arc(glm::vec2 centre, float radius, float width, float fromDegrees, float toDegrees) {
    float a0 = glm::radians(fromDegrees);
    float a1 = glm::radians(toDegrees);
    auto end = [&](float a) {
        return Disc(centre + glm::vec2(std::cos(a), std::sin(a)) * radius, width * 0.5f);
    };
    return {engine::shapes::ArcBandContour(centre, radius - width * 0.5f, radius + width * 0.5f, a0,
                                           a1, kArcSegments),
            end(a0), end(a1)};
}

void Append(Parts& to, Parts more) {
    for (Contour& c : more) to.push_back(std::move(c));
}

// Moves the parts so that their bounds are centred on the box's centre.
Parts Centred(Parts parts) {
    glm::vec2 lo(1e9f);
    glm::vec2 hi(-1e9f);
    for (const Contour& c : parts) {
        for (glm::vec2 p : c) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    }
    glm::vec2 shift = -(lo + hi) * 0.5f;
    for (Contour& c : parts) c = Moved(std::move(c), shift);
    return parts;
}

Parts House() {
    // Walls with a door cut into them under a roof wider than the walls.
    return Centred({{{-0.30f, -0.40f},
                     {-0.085f, -0.40f},
                     {-0.085f, -0.14f},
                     {0.085f, -0.14f},
                     {0.085f, -0.40f},
                     {0.30f, -0.40f},
                     {0.30f, 0.05f},
                     {0.46f, 0.05f},
                     {0.0f, 0.44f},
                     {-0.46f, 0.05f},
                     {-0.30f, 0.05f}}});
}

Parts MenuBars() {
    Parts parts;
    for (float y : {0.26f, 0.0f, -0.26f}) parts.push_back(Bar({-0.33f, y}, {0.33f, y}, kStroke));
    return parts;
}

Contour Speaker() {
    return {{-0.44f, -0.14f}, {-0.25f, -0.14f}, {-0.02f, -0.37f},
            {-0.02f, 0.37f},  {-0.25f, 0.14f},  {-0.44f, 0.14f}};
}

Parts SoundOn() {
    Parts parts{Speaker()};
    Append(parts, Arc({-0.02f, 0.0f}, 0.18f, kThin, -48.0f, 48.0f));
    Append(parts, Arc({-0.02f, 0.0f}, 0.36f, kThin, -48.0f, 48.0f));
    return Centred(std::move(parts));
}

Parts SoundOff() {
    const glm::vec2 at(0.27f, 0.0f);
    const float half = 0.13f;
    return Centred({Speaker(), Bar(at + glm::vec2(-half, -half), at + glm::vec2(half, half), kThin),
                    Bar(at + glm::vec2(-half, half), at + glm::vec2(half, -half), kThin)});
}

// Two notes under one beam; every part is convex, so a straight cut keeps them whole shapes.
Parts Notes() {
    const glm::vec2 radii(0.135f, 0.1f);
    const float stem = 0.075f;
    const glm::vec2 left(-0.2f, -0.27f);
    const glm::vec2 right(0.24f, -0.19f);
    // The stems rise from the heads' right sides to the beam's lower edge.
    float leftX = left.x + radii.x - stem * 0.5f;
    float rightX = right.x + radii.x - stem * 0.5f;
    auto beamY = [&](float x) { return 0.25f + (x - leftX) * (0.08f / (rightX - leftX)); };
    const float beam = 0.12f;
    Contour beamShape{{leftX - stem * 0.5f, beamY(leftX - stem * 0.5f)},
                      {rightX + stem * 0.5f, beamY(rightX + stem * 0.5f)},
                      {rightX + stem * 0.5f, beamY(rightX + stem * 0.5f) + beam},
                      {leftX - stem * 0.5f, beamY(leftX - stem * 0.5f) + beam}};
    auto stemShape = [&](glm::vec2 head, float x) {
        float top = beamY(x) + 0.02f;
        return Contour{{x - stem * 0.5f, head.y},
                       {x + stem * 0.5f, head.y},
                       {x + stem * 0.5f, top},
                       {x - stem * 0.5f, top}};
    };
    return Centred({Oval(left, radii, 20.0f), Oval(right, radii, 20.0f), stemShape(left, leftX),
                    stemShape(right, rightX), beamShape});
}

Parts MusicOff() {
    // The notes cut apart along a slash, with a clear gap each side of the slash's stroke.
    const glm::vec2 from(-0.4f, 0.42f);
    const glm::vec2 to(0.4f, -0.42f);
    glm::vec2 d = glm::normalize(to - from);
    glm::vec2 normal(-d.y, d.x);
    const float gap = kThin * 0.5f + 0.055f;
    Parts parts;
    for (const Contour& part : Notes()) {
        for (float side : {1.0f, -1.0f}) {
            Contour piece = engine::shapes::ClipContour(part, normal * side, gap);
            if (!piece.empty()) parts.push_back(std::move(piece));
        }
    }
    parts.push_back(Bar(from, to, kThin));
    return parts;
}

Parts Sun() {
    Parts parts{Disc({0.0f, 0.0f}, 0.19f)};
    for (int i = 0; i < 8; ++i) {
        float a = glm::quarter_pi<float>() * static_cast<float>(i);
        glm::vec2 dir(std::cos(a), std::sin(a));
        parts.push_back(Bar(dir * 0.31f, dir * 0.42f, kThin));
    }
    return parts;
}

Parts Moon() {
    // A disc with a smaller disc taken out of its upper right: the outline runs along the big
    // circle outside the small one, then back along the small circle inside the big one.
    const float big = 0.38f;
    const float small = 0.32f;
    const glm::vec2 cut(0.17f, 0.15f);
    float d = glm::length(cut);
    float facing = std::atan2(cut.y, cut.x);
    float along = (big * big - small * small + d * d) / (2.0f * d);
    float h = std::sqrt(std::max(big * big - along * along, 0.0f));
    float alpha = std::atan2(h, along);
    float beta = std::atan2(h, d - along);
    Contour c;
    for (int i = 0; i <= kArcSegments * 2; ++i) {
        float a = facing + alpha +
                  (glm::two_pi<float>() - 2.0f * alpha) * static_cast<float>(i) /
                      static_cast<float>(kArcSegments * 2);
        c.push_back(glm::vec2(std::cos(a), std::sin(a)) * big);
    }
    for (int i = 1; i < kArcSegments; ++i) {
        float a = facing + glm::pi<float>() + beta -
                  2.0f * beta * static_cast<float>(i) / static_cast<float>(kArcSegments);
        c.push_back(cut + glm::vec2(std::cos(a), std::sin(a)) * small);
    }
    return Centred({c});
}

Parts CircularArrow() {
    // Clockwise from the top round to the upper left, where the head points back at the start.
    const float radius = 0.3f;
    const float from = 100.0f;
    const float to = -190.0f;
    Parts parts = Arc({0.0f, 0.0f}, radius, kStroke, from, to);
    // The rounded end under the head would show beside it.
    parts.pop_back();
    float a = glm::radians(to);
    glm::vec2 out(std::cos(a), std::sin(a));
    glm::vec2 ahead(std::sin(a), -std::cos(a));
    glm::vec2 base = out * radius - ahead * 0.02f;
    parts.push_back({base + out * 0.19f, base + ahead * 0.22f, base - out * 0.19f});
    return Centred(std::move(parts));
}

Parts StepArrow(bool forward) {
    float s = forward ? 1.0f : -1.0f;
    Contour c{{0.38f * s, 0.0f}, {-0.32f * s, 0.42f}, {-0.32f * s, -0.42f}};
    if (!forward) std::reverse(c.begin(), c.end());
    return Centred({engine::shapes::RoundCorners(c, 0.07f, 8)});
}

void Put(std::string_view name, Parts (*make)()) {
    engine::SpriteLibrary::Add(engine::Sprite::Create(
        std::string(name),
        [make](engine::Mesh& mesh, glm::vec2 size) {
            float k = std::min(size.x, size.y);
            for (Contour part : make()) {
                for (glm::vec2& p : part) p *= k;
                engine::shapes::FillPolygon(mesh, std::move(part));
            }
        },
        glm::vec2(1.0f)));
}

void RegisterAll() {
    Put(kHome, House);
    Put(kMenu, MenuBars);
    Put(kSoundOn, SoundOn);
    Put(kSoundOff, SoundOff);
    Put(kMusicOn, Notes);
    Put(kMusicOff, MusicOff);
    Put(kSun, Sun);
    Put(kMoon, Moon);
    Put(kReset, CircularArrow);
    Put(kNext, [] { return StepArrow(true); });
    Put(kPrevious, [] { return StepArrow(false); });
}

}  // namespace

void Register() {
    static const bool registered = [] {
        RegisterAll();
        return true;
    }();
    (void)registered;
}

std::shared_ptr<const engine::Sprite> Get(std::string_view name) {
    Register();
    for (std::string_view known : {kHome, kMenu, kSoundOn, kSoundOff, kMusicOn, kMusicOff, kSun,
                                   kMoon, kReset, kNext, kPrevious}) {
        if (known == name) return engine::SpriteLibrary::Get(name);
    }
    return nullptr;
}

}  // namespace IconSprites
