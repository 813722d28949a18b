// Every content loader over one input. Whatever the bytes, the loaders return; what they accept
// keeps the promises the game relies on, else the run aborts.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/log/Log.h"
#include "track/ContentLoader.h"

namespace {

// CheckLevel accepts one kind of piece fewer than this, so seven kinds pass and eight abort.
constexpr int kLevelPaletteSize = 8;

// Aborts outright, where an assert would vanish in a build with NDEBUG and let a broken promise
// pass.
void Expect(bool holds) {
    if (!holds) std::abort();
}

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void CheckLevel(const Level& level) {
    Expect(Finite(level.ringLoc) && Finite(level.goalLoc));
    // Moveables are counted by type because a spline's pivotIndex counts only within groups of its
    // own type. With two rotatable moveables and one slideable, a slideable spline may hold only
    // index 0.
    size_t turning = 0, sliding = 0;
    for (const Level::AMoveable& m : level.moveablesList) {
        Expect(Finite(m.loc));
        Expect(m.slideDistanceNegative >= 0 && m.slideDistanceNegative <= 9);
        Expect(m.slideDistancePositive >= 0 && m.slideDistancePositive <= 9);
        ++(m.splineGroupType == SplineGroupType::rotatable ? turning : sliding);
    }
    for (const Level::SplineInfo& t : level.splineInfoList) {
        Expect(t.knots.size() >= 2);
        Expect(t.turnDirection >= 0 && t.turnDirection < 8);
        if (t.moveableSplineType != SplineGroupType::none) {
            size_t groups = t.moveableSplineType == SplineGroupType::slideable ? sliding : turning;
            Expect(t.pivotIndex >= 0 && static_cast<size_t>(t.pivotIndex) < groups);
        }
        Expect(!EnumName(t.splineType).empty() && !EnumName(t.curveSize).empty() &&
               !EnumName(t.splineFunction).empty());
        for (const engine::BezierKnot& k : t.knots) {
            Expect(Finite(k.position) && Finite(k.tangentIn) && Finite(k.tangentOut));
            // A rotation must be a unit quaternion to within a thousandth. NaN fails too, since
            // its comparison is false, so no Finite check is needed here.
            Expect(std::abs(glm::length(k.rotation) - 1.0f) < 1e-3f);
        }
    }
    for (const Level::APiece& p : level.piecesList) {
        Expect(Finite(p.loc));
        // Sizes are floats that must hold whole numbers: 2.0 passes, 1.5 differs from its floor of
        // 1.0 and aborts.
        Expect(p.size.x >= 1 && p.size.y >= 1 && p.size.x == std::floor(p.size.x) &&
               p.size.y == std::floor(p.size.y));
        Expect(!EnumName(p.pieceType).empty() && !EnumName(p.pieceShape).empty());
    }
    // A kind is shape and size together, so one shape in two sizes counts twice. The linear search
    // needs only equality; glm::vec2 has no ordering for a set.
    std::vector<std::pair<PieceShape, glm::vec2>> kinds;
    for (const Level::APiece& p : level.piecesList) {
        std::pair<PieceShape, glm::vec2> kind(p.pieceShape, p.size);
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
    }
    Expect(kinds.size() <= kLevelPaletteSize - 1);
}

void CheckWorlds(const WorldContent& c) {
    for (const World& w : c.worlds) {
        Expect(!w.levels.empty());
        for (const Level& l : w.levels) CheckLevel(l);
    }
    if (c.hasBonusWorld) {
        Expect(!c.bonusWorld.levels.empty());
        for (const Level& l : c.bonusWorld.levels) CheckLevel(l);
    }
    // Loaded or not, a world file that breaks its rules says so.
    Expect(!c.errors.empty() || (!c.worlds.empty() && c.hasBonusWorld));
}

void CheckPalettes(const PaletteContent& c) {
    Expect(c.colorSets.size() == c.names.size());
    // Only the first set must have three colours; having no sets at all is accepted too.
    if (!c.colorSets.empty()) Expect(c.colorSets[0].colorList.size() >= 3);
    for (const ColorSet& set : c.colorSets) {
        for (const engine::Color& col : set.colorList) {
            // NaN fails both comparisons, so this range check also rejects it.
            for (int i = 0; i < 4; ++i) Expect(col[i] >= 0.0f && col[i] <= 1.0f);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A static's initialiser runs once, so logging is switched off on the first input and not
    // again for each later one.
    static const bool quiet = [] {
        engine::Log::SetStderrEnabled(false);
        return true;
    }();
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);

    CheckWorlds(ContentLoader::ParseWorlds(text, "worlds.json", kLevelPaletteSize));
    CheckPalettes(ContentLoader::ParsePalettes(text, "palettes.json"));
    LanguageContent languages;
    bool loaded = ContentLoader::ParseLanguage(text, "language.json", languages);
    // Success means no errors and exactly one language, failure at least one error and none added.
    Expect(loaded == languages.errors.empty() && languages.languages.size() == (loaded ? 1u : 0u));
    InstrumentContent instruments = ContentLoader::ParseInstruments(text, "instruments.json");
    Expect(instruments.instruments.size() == instruments.names.size());
    return 0;
}
