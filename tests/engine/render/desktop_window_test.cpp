/*
 * Checks IsSoftwareRenderer against a table of renderer names, each paired with the answer
 * expected for it.
 */
#include "engine/render/desktop_window.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopWindow, SoftwareRenderersAreToldFromGraphicsCards) {
  struct Case {
    const char* renderer;
    bool software;
  };
  // "LLVM" stands in both a software name and a graphics card's, so a match on that word alone
  // would fail.
  for (Case c :
       {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", true}, Case{"softpipe", true},
        Case{"Software Rasterizer (swrast)", true}, Case{"Google SwiftShader", true},
        Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        Case{"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        Case{"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false}, Case{"", false}})
    EXPECT_EQ(engine::IsSoftwareRenderer(c.renderer), c.software) << c.renderer;
}

}  // namespace
