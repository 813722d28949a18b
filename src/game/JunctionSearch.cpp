#include "game/JunctionSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>

namespace {

struct Box {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    bool empty = true;
};

Box BoundsOf(const std::vector<glm::vec3>& points) {
    Box b;
    for (const glm::vec3& p : points) {
        if (b.empty) {
            b.min = b.max = p;
            b.empty = false;
        } else {
            b.min = glm::min(b.min, p);
            b.max = glm::max(b.max, p);
        }
    }
    return b;
}

// Distance from a point to a box (zero inside), in double so that the skip is never taken for
// a point the exact test would accept.
double Gap(const Box& b, const glm::vec3& p) {
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) {
        double d = std::max(
            {static_cast<double>(b.min[k]) - p[k], 0.0, static_cast<double>(p[k]) - b.max[k]});
        sum += d * d;
    }
    return std::sqrt(sum);
}

double Gap(const Box& a, const Box& b) {
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) {
        double d = std::max({static_cast<double>(a.min[k]) - b.max[k], 0.0,
                             static_cast<double>(b.min[k]) - a.max[k]});
        sum += d * d;
    }
    return std::sqrt(sum);
}

// A margin above the meeting distance for the skips: a pair whose float distance is just under
// 0.004 must never be skipped by a bound computed a little differently.
constexpr double kSkipDistance = JunctionSearch::kMeetDistance * 1.01;

// One track's samples filed by cell of side kSkipDistance: a sample within the meeting distance
// of p lies in p's cell or one of its 26 neighbours.
class SampleGrid {
  public:
    explicit SampleGrid(std::vector<glm::vec3> samples) : samples_(std::move(samples)) {
        for (size_t i = 0; i < samples_.size(); ++i) cells_[Key(Cell(samples_[i]))].push_back(i);
    }

    bool AnyMeets(const glm::vec3& p) const {
        glm::i64vec3 c = Cell(p);
        for (int64_t dx = -1; dx <= 1; ++dx) {
            for (int64_t dy = -1; dy <= 1; ++dy) {
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    auto it = cells_.find(Key(c + glm::i64vec3(dx, dy, dz)));
                    if (it == cells_.end()) continue;
                    for (size_t i : it->second) {
                        if (JunctionSearch::Meets(p, samples_[i])) return true;
                    }
                }
            }
        }
        return false;
    }

  private:
    static glm::i64vec3 Cell(const glm::vec3& p) {
        return glm::i64vec3(static_cast<int64_t>(std::floor(p.x / kSkipDistance)),
                            static_cast<int64_t>(std::floor(p.y / kSkipDistance)),
                            static_cast<int64_t>(std::floor(p.z / kSkipDistance)));
    }
    // Coordinates beyond the board limit never reach here (the loader refuses them), so 21 bits
    // a coordinate are plenty.
    static uint64_t Key(const glm::i64vec3& c) {
        auto part = [](int64_t v) { return static_cast<uint64_t>(v + (1 << 20)) & 0x1FFFFFu; };
        return part(c.x) | (part(c.y) << 21) | (part(c.z) << 42);
    }

    std::vector<glm::vec3> samples_;
    std::unordered_map<uint64_t, std::vector<size_t>> cells_;
};

}  // namespace

std::vector<JunctionSearch::Hit> JunctionSearch::Exhaustive(const Samples& tracks) {
    std::vector<Hit> hits;
    for (size_t i = 0; i < tracks.size(); ++i) {
        for (const glm::vec3& p : tracks[i]) {
            bool found = false;
            for (size_t j = i + 1; j < tracks.size() && !found; ++j) {
                for (const glm::vec3& q : tracks[j]) {
                    if (Meets(p, q)) {
                        hits.push_back({p, static_cast<int>(i), static_cast<int>(j)});
                        found = true;
                        break;
                    }
                }
            }
        }
    }
    return hits;
}

std::vector<JunctionSearch::Hit> JunctionSearch::Fast(const Samples& tracks) {
    std::vector<Hit> hits;
    std::vector<Box> bounds;
    bounds.reserve(tracks.size());
    for (const auto& t : tracks) bounds.push_back(BoundsOf(t));

    // The samples of a later track B that can meet some sample of A: those near A's bounds.
    // Where tracks only cross or touch these are a handful; a grid serves the long overlaps.
    struct Near {
        size_t track;
        std::vector<glm::vec3> samples;
        std::unique_ptr<SampleGrid> grid;
        bool AnyMeets(const glm::vec3& p) const {
            if (grid) return grid->AnyMeets(p);
            for (const glm::vec3& q : samples) {
                if (Meets(p, q)) return true;
            }
            return false;
        }
    };
    constexpr size_t kScanLimit = 32;

    for (size_t i = 0; i < tracks.size(); ++i) {
        if (bounds[i].empty) continue;
        std::vector<Near> near;
        for (size_t j = i + 1; j < tracks.size(); ++j) {
            if (bounds[j].empty || Gap(bounds[i], bounds[j]) >= kSkipDistance) continue;
            Near n{j, {}, nullptr};
            for (const glm::vec3& q : tracks[j]) {
                if (Gap(bounds[i], q) < kSkipDistance) n.samples.push_back(q);
            }
            if (n.samples.empty()) continue;
            if (n.samples.size() > kScanLimit) {
                n.grid = std::make_unique<SampleGrid>(std::move(n.samples));
                n.samples.clear();
            }
            near.push_back(std::move(n));
        }
        if (near.empty()) continue;
        for (const glm::vec3& p : tracks[i]) {
            for (const Near& n : near) {
                if (Gap(bounds[n.track], p) >= kSkipDistance) continue;
                if (n.AnyMeets(p)) {
                    hits.push_back({p, static_cast<int>(i), static_cast<int>(n.track)});
                    break;
                }
            }
        }
    }
    return hits;
}
