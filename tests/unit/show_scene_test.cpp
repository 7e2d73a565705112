#include "show/show_scene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "show/emergence.h"

using namespace sorvane;

namespace {

// A plane whose bytes differ from their neighbours and, by seed, from other planes'.
struct Plane : OwnedPlane {
  Plane(int w, int h, uint8_t seed) : OwnedPlane(w, h) {
    for (size_t i = 0; i < size(); ++i) data()[i] = uint8_t(i * 31 + seed * 17 + i / 7);
  }
};

bool Same(const PixelRect& a, const PixelRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The first n frames as text: "P" before a frame that takes a new picture, then
// "b" for a frame to blend or "k" for one kept from before, and the strength;
// "-" for no frame. "^" marks the first frame at which the next picture is wanted.
std::string Frames(int16_t cuts, int16_t degree, int n) {
  Plane desktop(4, 3, 1), frame(4, 3, 2), picture(4, 3, 3);
  ShowScene scene(cuts, degree, desktop.plane(), frame.plane());
  std::string out;
  bool wanted = false;
  for (int i = 0; i < n; ++i) {
    if (!out.empty()) out += ' ';
    const ShowScene::Want want = scene.NextFrame();
    if (want == ShowScene::Want::Nothing) {
      out += '-';
      continue;
    }
    if (want == ShowScene::Want::Picture) {
      out += 'P';
      scene.TakePicture(picture.plane(), PixelRect{1, 1, 3, 2});
      wanted = false;
    }
    if (scene.NextPictureWanted() && !wanted) out += '^';
    wanted = scene.NextPictureWanted();
    if (want == ShowScene::Want::Keep) {
      out += 'k';
    } else {
      out += 'b';
      while (!scene.Blend(1)) {
      }
      scene.Presented();
    }
    out += std::to_string(scene.strength());
  }
  return out;
}

}  // namespace

TEST(ShowScene, FramesFollowTheScheduleAndRepeatsAreKeptNotBlended) {
  struct Case {
    int16_t cuts, degree;
    int n;
    const char* frames;
  };
  const Case cases[] = {
      {1, 100, 8, "Pb0 ^b100 k100 b0 Pb0 ^b100 k100 b0"},
      {2, 100, 8, "Pb0 b50 ^b100 k100 b50 b0 Pb0 b50"},
      {3, 100, 10, "Pb0 b33 b66 b99 ^b100 b67 b34 b1 Pb0 b33"},
      {11, 50, 14, "Pb0 b9 b18 b27 b36 b45 ^b50 b41 b32 b23 b14 b5 Pb0 b9"},
      {1, 0, 4, "P^b0 k0 P^b0 k0"},
      {0, 100, 4, "Pb0 k0 k0 k0"},
      {150, 100, 4, "Pb0 k0 k0 k0"},
      {-5, 100, 3, "Pb0 b-20 b-40"},
      {20, -1, 3, "- - -"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Frames(c.cuts, c.degree, c.n), c.frames) << "cuts " << c.cuts << " degree " << c.degree;
}

TEST(ShowScene, ABlendInStepsOfAnySizeGivesTheBytesOfOneWholeBlend) {
  constexpr int kW = 37, kH = 23;
  const PixelRect pasted{5, 3, 31, 20};
  for (const int budget : {1, 7, kH, 26, 26 * 17, 100000}) {
    SCOPED_TRACE(budget);
    Plane desktop(kW, kH, 1), picture(kW, kH, 2), frame(kW, kH, 3), whole(kW, kH, 3);
    ShowScene scene(20, 100, desktop.plane(), frame.plane());
    ASSERT_EQ(scene.NextFrame(), ShowScene::Want::Picture);
    scene.TakePicture(picture.plane(), pasted);
    ASSERT_EQ(scene.NextFrame(), ShowScene::Want::Blend);
    ASSERT_EQ(scene.strength(), 5);
    int steps = 0;
    while (!scene.Blend(budget)) ASSERT_LT(++steps, 100000);
    EXPECT_EQ(steps, (26 * 17 + budget - 1) / budget - 1);
    BlendRect(desktop.plane(), picture.plane(), whole.plane(), pasted, 5);
    EXPECT_EQ(frame.bytes(), whole.bytes()) << "outside the pasted rectangle nothing changes either";
  }
}

TEST(ShowScene, ANewPictureGivesTheLastOnesAreaBackToTheDesktop) {
  constexpr int kW = 20, kH = 10;
  Plane desktop(kW, kH, 1), picture(kW, kH, 2), frame(kW, kH, 3);
  ShowScene scene(1, 100, desktop.plane(), frame.plane());  // strengths 0, 100, 100, 0
  struct Cycle {
    PixelRect pasted, dirtyFirst;
  };
  const Cycle cycles[] = {
      {{2, 2, 8, 6}, {2, 2, 8, 6}},
      {{10, 1, 15, 9}, {2, 1, 15, 9}},  // the union with the last picture's area
      {{}, {10, 1, 15, 9}},             // a failed staging: only the old area goes back
      {{0, 0, 20, 10}, {0, 0, 20, 10}},
  };
  PixelRect last;
  for (const auto& c : cycles) {
    ASSERT_EQ(scene.NextFrame(), ShowScene::Want::Picture);
    const std::vector<uint8_t> before = frame.bytes();
    scene.TakePicture(picture.plane(), c.pasted);
    EXPECT_EQ(scene.picture().bits, picture.plane().bits);
    if (!last.Empty()) {
      // The old area already holds the desktop; elsewhere nothing was touched.
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const bool old = x >= last.left && x < last.right && y >= last.top && y < last.bottom;
          if (old) ASSERT_EQ(0, std::memcmp(frame.plane().At(x, y), desktop.plane().At(x, y), 4)) << x << "," << y;
          else ASSERT_EQ(0, std::memcmp(frame.plane().At(x, y), &before[(size_t(y) * kW + x) * 4], 4)) << x << "," << y;
        }
    }
    EXPECT_TRUE(Same(scene.Dirty(), c.dirtyFirst));
    while (!scene.Blend(3)) {
    }
    scene.Presented();
    EXPECT_TRUE(Same(scene.Dirty(), c.pasted)) << "later frames change only the picture's area";
    for (int i = 0; i < 3; ++i) {
      const ShowScene::Want want = scene.NextFrame();
      if (want == ShowScene::Want::Blend) {
        while (!scene.Blend(5)) {
        }
        scene.Presented();
      }
    }
    last = c.pasted;
  }
}

TEST(ShowScene, EveryScreenBlendsItsOwnPictureAndNothingCrossesItsEdges) {
  // A stage of 30 x 12 with three screens side by side (the last shorter) and a
  // strip on no screen below it.
  constexpr int kW = 30, kH = 12;
  const PixelRect screens[] = {{10, 0, 20, 10}, {0, 0, 10, 10}, {20, 0, 30, 6}};
  struct Staging {
    PixelRect pasted[3];  // screen coordinates; reaching past a screen is cut there
    PixelRect dirty[3];   // stage coordinates, the first frame
  };
  const Staging stagings[] = {
      {{{2, 2, 8, 8}, {0, 0, 10, 10}, {1, 1, 9, 5}}, {{12, 2, 18, 8}, {0, 0, 10, 10}, {21, 1, 29, 5}}},
      {{{-5, 3, 15, 7}, {}, {0, 4, 10, 20}}, {{10, 2, 20, 8}, {0, 0, 10, 10}, {20, 1, 30, 6}}},  // cut; a failure
      {{{4, 4, 6, 6}, {3, 3, 4, 4}, {}}, {{10, 3, 20, 7}, {3, 3, 4, 4}, {20, 4, 30, 6}}},
  };
  Plane desktop(kW, kH, 1), frame(kW, kH, 1);
  // Each screen's picture: a plane of the screen's size, bytes its own.
  Plane pictures[3] = {Plane(10, 10, 5), Plane(10, 10, 6), Plane(10, 6, 7)};
  ShowScene scene(1, 100, desktop.plane(), frame.plane(), screens);  // strengths 0, 100, 100, 0
  ASSERT_EQ(scene.screenCount(), 3);
  for (const Staging& s : stagings) {
    ASSERT_EQ(scene.NextFrame(), ShowScene::Want::Picture);
    StagedScreen staged[3];
    for (int i = 0; i < 3; ++i) staged[i] = StagedScreen{pictures[i].plane(), s.pasted[i]};
    scene.TakePictures(staged);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Same(scene.Dirty(i), s.dirty[i])) << "screen " << i;
    while (!scene.Blend(1)) {
    }
    scene.Presented();
    ASSERT_EQ(scene.NextFrame(), ShowScene::Want::Blend);
    ASSERT_EQ(scene.strength(), 100);
    while (!scene.Blend(7)) {
    }
    scene.Presented();
    // At full strength: each screen's picture inside its cut, the desktop everywhere else.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const uint8_t* want = desktop.plane().At(x, y);
        for (int i = 0; i < 3; ++i) {
          const PixelRect& a = screens[i];
          if (x < a.left || x >= a.right || y < a.top || y >= a.bottom) continue;
          const PixelRect& p = s.pasted[i];
          const int sx = x - a.left, sy = y - a.top;
          if (sx >= p.left && sx < p.right && sy >= p.top && sy < p.bottom) want = pictures[i].plane().At(sx, sy);
        }
        // The fourth byte is the frame's own.
        ASSERT_EQ(0, std::memcmp(frame.plane().At(x, y), want, 3)) << x << "," << y;
      }
    ASSERT_EQ(scene.NextFrame(), ShowScene::Want::Keep);
    ASSERT_EQ(scene.NextFrame(), ShowScene::Want::Blend);
    while (!scene.Blend(1000)) {
    }
    scene.Presented();
  }
}
