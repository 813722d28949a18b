/*
 * Checks a list of graded levels against the rules for how difficulty should climb, and returns
 * one entry for each break found. A first pass reports faults of single levels and sorts the
 * graded ones by world; later passes compare grades within a world, between finales and against
 * the bonus level. Levels are compared in the order given, so the caller must list each world in
 * playing order, while the worlds themselves are taken by number.
 */
#include "driver/CampaignClimb.h"

#include <cstdio>
#include <map>

namespace torvy::drive {
namespace {

constexpr int kBonusWorld = 99;

// The rounding is for messages only; comparisons use the full grade, so 7.01 against 7.04 can be
// reported as 7.0 not above 7.0.
std::string Grade(double g) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", g);
    return text;
}

std::string Named(const GradedLevel& l) {
    return l.level.File() + " (" + Grade(l.grade) + ")";
}

}  // namespace

std::vector<ClimbBreak> CheckClimb(const std::vector<GradedLevel>& levels) {
    std::vector<ClimbBreak> breaks;
    auto broke = [&breaks](const GradedLevel& l, const char* rule, const std::string& detail) {
        breaks.push_back({l.level.File(), rule, detail});
    };

    // Only graded levels take part in the comparisons; the others are breaks of their own.
    std::map<int, std::vector<const GradedLevel*>> worlds;
    const GradedLevel* bonus = nullptr;
    for (const GradedLevel& l : levels) {
        // A negative shortest length stands for no solution found. A level can be reported here
        // and again below for missing its grade.
        if (l.shortest < 0 || l.recorded != l.shortest) {
            broke(l, "every recording is a shortest solution",
                  l.shortest < 0 ? "the search found no solution"
                                 : "recorded in " + std::to_string(l.recorded) +
                                       " moves, the shortest takes " + std::to_string(l.shortest));
        }
        if (!l.graded) {
            broke(l, "every level is graded",
                  "the search stopped before it had searched every board within the shortest "
                  "solution's length");
            continue;
        }
        if (l.level.world == kBonusWorld) {
            bonus = &l;
        } else {
            worlds[l.level.world].push_back(&l);
        }
    }

    const GradedLevel* previousFinale = nullptr;
    for (const auto& [world, list] : worlds) {
        const GradedLevel* firstDip = nullptr;
        for (size_t i = 1; i < list.size(); ++i) {
            // An equal grade counts as a dip. With grades 1, 3, 2, 4, 4 the 2 uses up the allowed
            // dip and the last 4 is reported.
            if (list[i]->grade > list[i - 1]->grade) continue;
            if (firstDip == nullptr) {
                firstDip = list[i];
                continue;
            }
            broke(*list[i], "the grade rises through its world, one dip allowed",
                  Named(*list[i]) + " not above " + Named(*list[i - 1]) +
                      ", a second dip after the one at " + Named(*firstDip));
        }
        // A world whose last graded level is not its finale is skipped, and the next finale is
        // then compared with the one from an earlier world.
        const GradedLevel* finale = list.back()->level.lastOfWorld ? list.back() : nullptr;
        if (finale == nullptr) continue;
        for (size_t i = 0; i + 1 < list.size(); ++i) {
            if (finale->grade > list[i]->grade) continue;
            broke(*finale, "a finale grades above every other level of its world",
                  Named(*finale) + " not above " + Named(*list[i]));
        }
        if (previousFinale != nullptr && finale->grade <= previousFinale->grade) {
            broke(*finale,
                  previousFinale->level.world == 0
                      ? "a finale grades above the previous one (the tutorial's finale below "
                        "world 1's)"
                      : "a finale grades above the previous one",
                  Named(*finale) + " not above " + Named(*previousFinale));
        }
        previousFinale = finale;
    }

    if (bonus != nullptr) {
        for (const auto& [world, list] : worlds) {
            for (const GradedLevel* l : list) {
                // Each level that reaches the bonus grade gives its own entry, and a tie is a
                // break too.
                if (bonus->grade > l->grade) continue;
                broke(*bonus, "the bonus level grades above every other level",
                      Named(*bonus) + " not above " + Named(*l));
            }
        }
    }
    return breaks;
}

}  // namespace torvy::drive
