#pragma once
// Where the level's tracks meet, for the authoring tools' junction markers.
//
// Every track is sampled at a = 0 .. N-1 (parameter a / N, its end never sampled). For each
// track A in list order and each sample p of A, the first later track B (in list order) that has
// a sample within kMeetDistance of p gives one hit (p, A, B); the other tracks are then not
// looked at for that p. A meeting of two tracks thus usually gives several hits around one
// grid point.
#include <vector>

#include <glm/glm.hpp>

class JunctionSearch {
  public:
    static constexpr int kIncrement = 1000;
    static constexpr float kMeetDistance = 0.004f;

    struct Hit {
        glm::vec3 position;  // the sample of A
        int trackA;          // positions in the list of sampled tracks
        int trackB;
        bool operator==(const Hit&) const = default;
    };

    // Each track's samples in parameter order, tracks in list order.
    using Samples = std::vector<std::vector<glm::vec3>>;

    // Compares every sample of A with every sample of each later track.
    static std::vector<Hit> Exhaustive(const Samples& tracks);
    // The same hits in the same order: skips pairs of tracks whose bounds lie kMeetDistance or
    // more apart, and finds B's samples near p through a grid of kMeetDistance cells.
    static std::vector<Hit> Fast(const Samples& tracks);

    // The meeting test both forms share, so that they agree to the last bit.
    static bool Meets(const glm::vec3& p, const glm::vec3& q) {
        return glm::distance(p, q) < kMeetDistance;
    }
};
