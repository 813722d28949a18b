/*
 * Exercises the list helpers on the entries most likely to trip them: null and dead references, no
 * list at all, short lists and repeated values. The destroy tests need a live Runtime, since
 * destruction is deferred until it steps. The shuffle tests pass in their own index source to make
 * the result exact; the shared shuffle has no fixed result, so it is checked through CompareLists,
 * which ignores order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Runtime.h"
#include "shared/DestroyUtils.h"
#include "shared/IListExtensions.h"

namespace list_utils_test {
namespace {

struct Locator : engine::Component {};

TEST(DestroyUtils, DestroysLiveEntriesAtTheEndOfTheFrameAndEmptiesTheList) {
    engine::Runtime rt;
    engine::Object& withLocator = rt.CreateObject("locator");
    Locator& locator = withLocator.AddComponent<Locator>();
    engine::Object& dead = rt.CreateObject("dead");
    engine::Object& dying = rt.CreateObject("dying");
    Locator& deadLocator = dead.AddComponent<Locator>();
    // One live entry, one whose object is destroyed before the call and one null: the helper has
    // to get past the last two.
    std::vector<engine::Ref<Locator>> components{&locator, &deadLocator, nullptr};
    std::vector<engine::Ref<engine::Object>> objects{&dying};
    // From here deadLocator refers to a destroyed component, so only the Ref in the list may still
    // be used.
    rt.DestroyImmediate(&dead);

    DestroyUtils::DestroyAll(components);
    DestroyUtils::DestroyAll(&objects);
    EXPECT_TRUE(components.empty());
    EXPECT_TRUE(objects.empty());
    // Still there until the frame ends, as every deferred destroy.
    EXPECT_FALSE(withLocator.IsDestroyed());
    // Taken before the step, because the plain references must not be touched after it. Ref a
    // watches the object that owns the component: destroying a list of components takes their
    // objects too.
    engine::Ref<engine::Object> a(&withLocator), b(&dying);
    rt.Step(1);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
}

TEST(DestroyUtils, EmptyOrNoListDoesNothing) {
    engine::Runtime rt;
    std::vector<engine::Ref<engine::Object>> none;
    DestroyUtils::DestroyAll(none);
    // The type is spelled out because it cannot be deduced from nullptr.
    DestroyUtils::DestroyAll<engine::Object>(nullptr);
    EXPECT_EQ(rt.ObjectCount(), 0u);
}

TEST(IListExtensions, ShuffleIsForwardFisherYates) {
    std::vector<std::pair<int, int>> draws;
    // Always the last index: [0, 1, 2] -> swap 0 and 2 -> [2, 1, 0] -> swap 1 and 2 -> [2, 0, 1].
    auto last = [&](int lo, int hi) {
        draws.emplace_back(lo, hi);
        return hi - 1;
    };
    std::vector<int> v{0, 1, 2};
    IListExtensions::Shuffle(v, last);
    // Three entries need two draws; the last position has nothing left to swap with.
    EXPECT_EQ(draws, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}}));
    EXPECT_EQ(v, (std::vector<int>{2, 0, 1}));
}

TEST(IListExtensions, ShortListsDrawNothing) {
    for (std::vector<int> v : {std::vector<int>{}, std::vector<int>{7}}) {
        int calls = 0;
        std::vector<int> before = v;
        IListExtensions::Shuffle(v, [&](int lo, int) {
            ++calls;
            return lo;
        });
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(v, before);
    }
}

TEST(IListExtensions, SharedShuffleKeepsEveryEntry) {
    // The value 2 stands twice, so a shuffle that loses or doubles a duplicate shows up.
    std::vector<int> v{1, 2, 3, 4, 5, 6, 7, 8, 2};
    std::vector<int> before = v;
    bool moved = false;
    // A fair shuffle may return the same order by chance, so it gets up to ten tries to move
    // something.
    for (int i = 0; i < 10 && !moved; ++i) {
        IListExtensions::Shuffle(v);
        EXPECT_TRUE(IListExtensions::CompareLists(v, before));
        moved = v != before;
    }
    EXPECT_TRUE(moved);
    // Same length and same distinct values, but different counts of each: the comparison must
    // count, not just look values up.
    EXPECT_FALSE(
        IListExtensions::CompareLists(std::vector<int>{1, 1, 2}, std::vector<int>{1, 2, 2}));
}

}  // namespace
}  // namespace list_utils_test
