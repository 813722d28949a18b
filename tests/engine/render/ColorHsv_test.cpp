/*
 * Converts known colours to HSV and the result back to RGB, with hue as a fraction of a full turn.
 */
#include <gtest/gtest.h>

#include "engine/render/Color.h"

namespace engine {
namespace color_hsv_test {
namespace {

TEST(ColorHsv, KnownColoursConvertBothWays) {
    struct Case {
        Color rgb;
        Hsv hsv;
    };
    // For (0.2, 0.1, 0.4) the largest channel is 0.4 and the spread 0.3: saturation 0.3 / 0.4 =
    // 0.75, hue (4 + 0.1 / 0.3) / 6 = 13/18. Grey and black have no spread, so hue and saturation
    // are expected to be 0.
    const Case cases[] = {
        {{1, 0, 0, 1}, {0.0f, 1.0f, 1.0f}},
        {{0, 1, 0, 1}, {1.0f / 3.0f, 1.0f, 1.0f}},
        {{0, 0, 1, 1}, {2.0f / 3.0f, 1.0f, 1.0f}},
        {{1, 0, 1, 1}, {5.0f / 6.0f, 1.0f, 1.0f}},
        {{0.5f, 0.5f, 0.5f, 1}, {0.0f, 0.0f, 0.5f}},
        {{0.2f, 0.1f, 0.4f, 1}, {13.0f / 18.0f, 0.75f, 0.4f}},
        {{0, 0, 0, 1}, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        Hsv hsv = RgbToHsv(c.rgb);
        EXPECT_NEAR(hsv.h, c.hsv.h, 1e-5f);
        EXPECT_NEAR(hsv.s, c.hsv.s, 1e-5f);
        EXPECT_NEAR(hsv.v, c.hsv.v, 1e-5f);
        Color back = HsvToRgb(hsv);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], c.rgb[i], 1e-5f);
    }
}

}  // namespace
}  // namespace color_hsv_test
}  // namespace engine
