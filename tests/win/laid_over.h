#pragma once
// Pastes a small picture with straight alpha at its own size onto a stage of
// 32 x 16 holding a patterned desktop, as the show does, and checks that each
// pixel is the picture laid over the desktop by its alpha, exactly.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/alpha_composite.h"
#include "base/pixel_plane.h"
#include "show/picture_stager_win.h"

namespace sorvane::testing {

struct Desktop : OwnedPlane {
  Desktop(int w, int h) : OwnedPlane(w, h) {
    for (size_t i = 0; i < size(); ++i) data()[i] = uint8_t(i * 31 + i / 41);
  }
};

// pixels: w x h of blue, green, red, straight alpha; w <= 32, h <= 16.
inline void ExpectLaidOverTheDesktopExactly(const std::wstring& file, const std::vector<uint8_t>& pixels, int w,
                                            int h) {
  const StageGeometry stage{32, 16, PixelRect{0, 0, 32, 16}};
  const Desktop desktop(32, 16);
  OwnedPlane target(32, 16);
  std::memcpy(target.data(), desktop.bytes().data(), desktop.size());
  const PixelRect pasted = PasteOntoStage(file, false, stage, desktop.plane(), target.plane());
  const int left = (32 - w) / 2, top = (16 - h) / 2;
  ASSERT_EQ(pasted.left, left);
  ASSERT_EQ(pasted.top, top);
  ASSERT_EQ(pasted.Width(), w);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x)
      for (int c = 0; c < 3; ++c) {
        const uint8_t d = desktop.plane().At(x, y)[c];
        const bool inside = x >= left && x < left + w && y >= top && y < top + h;
        const uint8_t* s = inside ? &pixels[(size_t(y - top) * w + (x - left)) * 4] : nullptr;
        ASSERT_EQ(target.plane().At(x, y)[c], inside ? OverStraight(s[c], d, s[3]) : d) << x << "," << y;
      }
}

}  // namespace sorvane::testing
