/*
 * Table test that GlRenderer decides on multisampling from the renderer's name, turning it off for
 * Mesa's software rasterizers.
 */
#include "engine/render/GlRenderer.h"

#include <gtest/gtest.h>

namespace gl_renderer_test {
namespace {

TEST(GlRenderer, MultisamplesUnlessTheRendererIsMesasSoftware) {
    // Matching on "LLVM" or "Mesa" alone would fail, since hardware drivers report those words
    // too; the upper-case row requires ignoring case.
    struct Case {
        const char* renderer;
        bool multisamples;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", false},
        {"softpipe", false},
        {"Software Rasterizer (swrast)", false},
        {"LLVMPIPE (LLVM 11.0.1, 128 bits)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", true},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", true},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", true},
        {"Mali-G78", true},
        {"", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::GlRenderer::MultisamplesOn(c.renderer), c.multisamples) << c.renderer;
    }
}

}  // namespace
}  // namespace gl_renderer_test
