#include <gtest/gtest.h>

#include <string>

#include "engine/core/StackTrace.h"

// Outside any namespace and never inlined, so each shows up as a frame of its own.
[[gnu::noinline]] std::string StackProbeInner(int skip) {
    std::string text = engine::StackTraceText(skip);
    // Work after the call keeps it from becoming a tail call that would drop this frame.
    text.push_back('\n');
    return text;
}

[[gnu::noinline]] std::string StackProbeOuter(int skip) {
    std::string text = StackProbeInner(skip);
    text.push_back('\n');
    return text;
}

namespace engine {
namespace stack_trace_test {
namespace {

TEST(StackTraceTest, StartsAtTheCallerWithReadableNames) {
    std::string text = StackProbeOuter(0);
    size_t inner = text.find("StackProbeInner");
    size_t outer = text.find("StackProbeOuter");
    ASSERT_NE(inner, std::string::npos) << text;
    ASSERT_NE(outer, std::string::npos) << text;
    EXPECT_LT(inner, outer);
    EXPECT_EQ(text.find("StackTraceText"), std::string::npos) << text;
}

TEST(StackTraceTest, SkipDropsTheInnermostFrames) {
    std::string text = StackProbeOuter(1);
    EXPECT_EQ(text.find("StackProbeInner"), std::string::npos) << text;
    EXPECT_NE(text.find("StackProbeOuter"), std::string::npos) << text;
}

}  // namespace
}  // namespace stack_trace_test
}  // namespace engine
