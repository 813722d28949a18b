#pragma once
#include <functional>
#include <utility>
#include <vector>

class IListExtensions {
  public:
    // A random integer in [minInclusive, maxExclusive), as the game's shared source draws it.
    using RangeSource = std::function<int(int, int)>;

    // Forward Fisher-Yates: for i = 0 .. n-2, swap entry i with one drawn from [i, n).
    template <typename T>
    static void Shuffle(std::vector<T>& ts, const RangeSource& range) {
        const int n = static_cast<int>(ts.size());
        for (int i = 0; i + 1 < n; ++i) {
            int j = range(i, n);
            if (j != i) std::swap(ts[static_cast<size_t>(i)], ts[static_cast<size_t>(j)]);
        }
    }

    template <typename T>
    static void Shuffle(std::vector<T>& ts) {
        Shuffle(ts, RangeSource(&SharedRange));
    }

    // Whether both hold the same entries, each as often.
    template <typename T>
    static bool CompareLists(const std::vector<T>& a, const std::vector<T>& b) {
        if (a.size() != b.size()) return false;
        std::vector<bool> used(b.size(), false);
        for (const T& x : a) {
            bool found = false;
            for (size_t k = 0; k < b.size() && !found; ++k) {
                if (!used[k] && b[k] == x) used[k] = found = true;
            }
            if (!found) return false;
        }
        return true;
    }

    static int SharedRange(int minInclusive, int maxExclusive);
};
