// The overlays of an image window on a flat black 400 x 400 PNG image: where a box's label
// square goes (the corner order and its unsigned tests), the square's outline colour, and the
// two tracking steps (a cancel in either ends the box).
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "platform/gpi/gpi_testing.h"
#include "platform/os2.h"
#include "shell/services/taveno.h"
#include "support/load_helpers.h"
#include "support/program.h"
#include "support/window_thread.h"
#include "tests/formats/png_test_support.h"
#include "viewer/image.h"
#include "viewer/overlay_effects.h"

namespace {

constexpr LONG kSide = 400;
constexpr LONG kSquare = 22;  // the label square's side with the system font (16 + 2 is less)

struct Square {
  LONG l, b;  // lower-left corner; the upper-right is 22 further
};

class Overlays : public ::testing::Test {
 protected:
  void SetUp() override {
    run = std::make_unique<test::ProgramRun>();
    const std::string path = run->dir().file("flat.png");
    png_test::LibpngEncode(path, kSide, kSide, 0, png_test::Bytes(size_t(kSide) * kSide, 0), false);
    test::OpenIntoSlot(*run, path);
    image = test::ImageWindowOf(*run, 0);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->ImageWidthOf(), kSide);
  }
  void TearDown() override {
    if (run) run->Exit();
  }
  // The image as loaded again, with some pels set, and the boxes of `records` restored.
  void Restore(const std::string& records, std::vector<std::pair<POINTL, ELEMENT>> pels = {}) {
    test::OnThreadOf(image, [&] {
      image->ClearResidualObjects();
      auto* pixels = const_cast<ELEMENT*>(image->PixelsOf());
      std::fill(pixels, pixels + size_t(image->RowStrideOf()) * kSide, ELEMENT{0});
      for (auto& [p, v] : pels) pixels[size_t(p.y) * image->RowStrideOf() + size_t(p.x)] = v;
      image->MapNewImageToExistingBitmap(kSide);
      std::string text = records;
      image->StoreNotationBoxesParameters(text.data());
    });
  }
  uint32_t Pel(LONG x, LONG y) {
    auto contents = pl::gpi::testing::ReadBitmap(image->ImageBitmapOf());
    return contents->pels[size_t(y) * kSide + size_t(x)];
  }
  // Whether something (the letter) is drawn inside the square; its outline may be black, the
  // mean of two black corner pels.
  bool Lettered(const Square& s) {
    auto contents = pl::gpi::testing::ReadBitmap(image->ImageBitmapOf());
    for (LONG y = std::max<LONG>(0, s.b + 1); y < s.b + kSquare && y < kSide; ++y)
      for (LONG x = std::max<LONG>(0, s.l + 1); x < s.l + kSquare && x < kSide; ++x)
        if (contents->pels[size_t(y) * kSide + size_t(x)] != 0) return true;
    return false;
  }
  std::unique_ptr<test::ProgramRun> run;
  ImageWindow* image = nullptr;
};

// Records are "%c %04d %04d %04d %04d": letter, width, height, x, y (the box's lower-left).
TEST_F(Overlays, LabelSquareGoesOutsideTheFirstCornerWithRoom) {
  struct Row {
    const char* what;
    const char* record;
    std::optional<Square> square;
  };
  // The four places a box (L, B)-(R, T) may have its square: lower-left, lower-right,
  // upper-left, upper-right.
  const auto candidates = [](LONG L, LONG B, LONG R, LONG T) {
    return std::vector<Square>{{L - kSquare, B - kSquare}, {R, B - kSquare}, {L - kSquare, T}, {R, T}};
  };
  const Row rows[] = {
      {"lower-left", "@ 0050 0050 0100 0100", Square{78, 78}},
      {"near the left edge: lower-right", "@ 0050 0050 0020 0100", Square{70, 78}},
      {"23 pels from the left is still too near", "@ 0050 0050 0023 0100", Square{73, 78}},
      {"24 pels from the left leaves room", "@ 0050 0050 0024 0100", Square{2, 78}},
      {"near the bottom: upper-left", "@ 0050 0050 0100 0010", Square{78, 60}},
      {"near the left and the bottom: upper-right", "@ 0050 0050 0010 0010", Square{60, 60}},
      {"a box that nearly fills the image: no label", "@ 0380 0380 0010 0010", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Restore(row.record);
    ASSERT_NE(image->OverlayOf(), nullptr);
    const pOVERLAY_OBJECT box = image->OverlayOf()->BoxAt(0);
    ASSERT_NE(box, nullptr);
    const RECTL& r = box->trackInfo.rclTrack;
    for (const Square& c : candidates(r.xLeft, r.yBottom, r.xRight, r.yTop)) {
      const bool expected = row.square && row.square->l == c.l && row.square->b == c.b;
      EXPECT_EQ(Lettered(c), expected) << "square at (" << c.l << ", " << c.b << ")";
    }
  }
  // The tests are unsigned: a box whose left edge lies left of the image (-12) counts as far
  // from the edge, so its square goes lower-left, off the bitmap, and not lower-right.
  Restore("@ 0050 0050 -012 0100");
  EXPECT_FALSE(Lettered({38, 78}));
  EXPECT_FALSE(Lettered({-34, 150}));
}

// A square whose lower-left corner pel is 0 and upper-right corner pel 255 is outlined in 127
// (their sum halved); the box's own outlines are red and black from its edge inwards.
TEST_F(Overlays, SquareOutlineIsTheMeanOfItsCornerPels) {
  // The box (20, 100)-(70, 150) gets its square lower-right: (70, 78)-(92, 100).
  Restore("@ 0050 0050 0020 0100", {{{70, 78}, 0}, {{92, 100}, 255}});
  EXPECT_EQ(Pel(81, 78), 127u);
  EXPECT_EQ(Pel(70, 90), 127u);
  const uint32_t red = Pel(20, 120), black = Pel(21, 120);
  EXPECT_NE(red, 0u);
  EXPECT_EQ(black, 0u);
  EXPECT_EQ(Pel(22, 120), red);
  EXPECT_EQ(Pel(23, 120), black);
  // The letter is drawn inside the square: some pel of its interior is no longer black.
  bool lettered = false;
  for (LONG x = 72; x < 91 && !lettered; ++x)
    for (LONG y = 80; y < 99 && !lettered; ++y) lettered = Pel(x, y) != 0;
  EXPECT_TRUE(lettered);
}

// The two steps of a box: cancelling either leaves no entry and no letter used, and tells the
// main window; finishing both makes the box.
TEST_F(Overlays, CancellingEitherTrackingStepCancelsTheBox) {
  auto& d = run->driver();
  test::EventRecorder atMain;
  atMain.handleEventsFor(run->MainWindow());
  const ULONG steps[] = {1, 2};
  for (ULONG cancelAt : steps) {
    SCOPED_TRACE(cancelAt);
    WinPostMsg(image->handle(), WM_USER_ACCELERATOR_KEY, 0, 'N');
    ASSERT_TRUE(d.WaitForTracking(true));
    if (cancelAt == 2) {
      d.Key(IKeyboardEvent::enter);
      d.WaitIdle();
      ASSERT_TRUE(d.Tracking().has_value());
    }
    d.Key(IKeyboardEvent::esc);
    d.WaitIdle();
    EXPECT_FALSE(d.Tracking().has_value());
    EXPECT_EQ(image->NotationLetterOf(), '@');
    EXPECT_EQ(image->ElementTableOf()[0].bOperation, OPERATION_NONE);
    const auto events = atMain.events();
    EXPECT_NE(std::find(events.begin(), events.end(), WM_USER_ANNOTATION_CANCELLED), events.end());
    atMain.clear();
  }
  atMain.stopHandlingEventsFor(run->MainWindow());
  // The next box gets the letter the cancelled ones would have had.
  WinPostMsg(image->handle(), WM_USER_ACCELERATOR_KEY, 0, 'N');
  ASSERT_TRUE(d.WaitForTracking(true));
  d.Key(IKeyboardEvent::enter);
  d.WaitIdle();
  d.Key(IKeyboardEvent::enter);
  d.WaitIdle();
  EXPECT_EQ(image->NotationLetterOf(), 'A');
  EXPECT_EQ(image->ElementTableOf()[0].chNotation, '@');
  EXPECT_EQ(image->ElementTableOf()[0].bOperation, NOTATION_BOX_ELEMENT);
}

}  // namespace
