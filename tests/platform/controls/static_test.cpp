// Bitmap controls and the bitmap registry, group boxes and their colours, and the colours
// controls take from their dialog.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "platform/resources/resources.h"

namespace {

using controlstest::DialogRun;

// Checks what static controls look like by reading single pels from the desktop, besides asking
// the control objects for their values. Bitmaps are made in memory by the Bitmap helper and
// registered under an id before a control names that id. Info gives a control's rectangle in the
// same coordinates PixelAt takes, so offsets are added to its lower-left corner. Where text is
// drawn, an area is searched for the colour instead of one exact pel.
IRectangle At(long x, long y, long cx, long cy) { return IRectangle(IPoint(x, y), ISize(cx, cy)); }

// Makes a bitmap whose pels all use colour 0. Width and height are stored as given, so the
// registry sees a negative one, but they are held at 0 for the pel count: 10 x -1 gives no pels
// instead of a huge size.
pl::res::Bitmap Bitmap(int32_t w, int32_t h, size_t colors = 256) {
  pl::res::Bitmap b;
  b.width = w;
  b.height = h;
  b.colors.assign(colors, 0);
  b.pels.assign(size_t(std::max(0, w)) * size_t(std::max(0, h)), 0);
  return b;
}

TEST(BitmapResource, RegistryRefusesBitmapsWhoseSizesDisagree) {
  struct Row {
    const char* name;
    pl::res::Bitmap bitmap;
    bool accepted;
  };
  pl::res::Bitmap short_pels = Bitmap(10, 10);
  // One less than the 10 x 10 = 100 pels its size calls for.
  short_pels.pels.resize(99);
  const Row rows[] = {
      {"200 x 200 with 256 colours", Bitmap(200, 200), true},
      {"1 x 1 without colours (shows black)", Bitmap(1, 1, 0), true},
      {"no width", Bitmap(0, 10), false},
      {"negative height", Bitmap(10, -1), false},
      {"fewer pels than width x height", short_pels, false},
      {"257 colours", Bitmap(4, 4, 257), false},
      {"wider than any screen", Bitmap(5000, 1), false},
  };
  // Each row gets an id of its own, so FindBitmap can't answer with a bitmap an earlier row
  // registered.
  ULONG id = 900;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(pl::res::RegisterBitmap(id, row.bitmap), row.accepted);
    EXPECT_EQ(pl::res::FindBitmap(id) != nullptr, row.accepted);
    ++id;
  }
}

TEST(BitmapControl, TakesTheBitmapsSizeAndShowsItFromTheLowerLeft) {
  // 4 colours in quadrants: the lower-left quadrant red, so the orientation shows.
  pl::res::Bitmap b = Bitmap(200, 200, 4);
  b.colors = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
  // The pel value is an index into the four colours: 1 is added for the right half and 2 for the
  // upper half. So (0, 0) gets 0, red, and (199, 199) gets 1 + 2 = 3, yellow. Row 0 is the lowest.
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 200; ++x) b.pels[size_t(y) * 200 + x] = static_cast<uint8_t>((x >= 100) + 2 * (y >= 100));
  IBitmapControl *picture = nullptr, *missing = nullptr;
  DialogRun run([&](DialogRun& r, IFrameWindow& d) {
    pl::res::RegisterBitmap(700, b);
    picture = &r.Keep(std::make_unique<IBitmapControl>(750, &d, &d, IResourceId(700), At(147, 190, 36, 42)));
    // No bitmap is registered as 701 here, so this control has no picture to take a size from and
    // keeps its 36 x 42.
    missing = &r.Keep(std::make_unique<IBitmapControl>(751, &d, &d, IResourceId(701), At(400, 190, 36, 42)));
  });
  auto& d = run.driver();
  EXPECT_EQ(picture->bitmapId(), 700u);
  // Its lower-left corner stays where the maker put it.
  EXPECT_EQ(picture->rect().asRect(), (pl::Rect{147, 190, 200, 200}));
  EXPECT_EQ(missing->rect().asRect(), (pl::Rect{400, 190, 36, 42}));
  pl::Rect at = d.Info(picture->handle())->rect;
  const struct {
    // The four corners show the orientation, while (99, 99) and (100, 100) lie on either side of
    // the point where the quadrants meet and would reveal a shift by one pel.
    int32_t x, y;
    uint32_t rgb;
  } pels[] = {{0, 0, 0xFF0000}, {199, 0, 0x00FF00}, {0, 199, 0x0000FF}, {199, 199, 0xFFFF00}, {99, 99, 0xFF0000}, {100, 100, 0xFFFF00}};
  for (const auto& p : pels) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    EXPECT_EQ(d.PixelAt(at.x + p.x, at.y + p.y), p.rgb);
  }
}

TEST(GroupBox, TextAndBorderColours) {
  IGroupBox *own = nullptr, *plain = nullptr;
  DialogRun run([&](DialogRun& r, IFrameWindow& d) {
    own = &r.Keep(std::make_unique<IGroupBox>(2248, &d, &d, At(20, 200, 220, 150)));
    own->setText("Palette File Selection");
    own->setColor(IGroupBox::foreground, IColor(0, 0, 128));
    own->setColor(IGroupBox::border, IColor(0, 0, 0));
    plain = &r.Keep(std::make_unique<IGroupBox>(2249, &d, &d, At(260, 200, 220, 150)));
    plain->setText("Apply Filter To");
  });
  auto& d = run.driver();
  pl::Rect a = d.Info(own->handle())->rect, b = d.Info(plain->handle())->rect;
  // The frame's left and bottom edges, and a pel of the text.
  EXPECT_EQ(d.PixelAt(a.x, a.y + 20), 0x000000u);
  EXPECT_EQ(d.PixelAt(a.x + 50, a.y), 0x000000u);
  EXPECT_EQ(d.PixelAt(b.x, b.y + 20), 0x808080u);  // etched: shadow, then light
  EXPECT_EQ(d.PixelAt(b.x + 1, b.y + 20), 0xFFFFFFu);
  bool navy = false;
  // Looks for navy in the top 16 rows of the box, over its first 150 pels, where the text is
  // drawn. One match is enough, so the test doesn't depend on the shape of the letters.
  for (int32_t y = a.top() - 16; y < a.top(); ++y)
    for (int32_t x = a.x; x < a.x + 150; ++x) navy |= d.PixelAt(x, y) == 0x000080;
  EXPECT_TRUE(navy);
  EXPECT_EQ(own->color(IGroupBox::border).asRGBLong(), 0x000000u);
  EXPECT_EQ(own->color(IGroupBox::foreground).asRGBLong(), 0x000080u);
}

// The dialog's colours are set before the controls are made. The label must take both of them, the
// field only the text colour, and the button must show the background set on itself.
TEST(ControlColours, LabelsTakeTheDialogsColoursAndFieldsStayWhite) {
  // The configuration dialog's colours: teal background, navy text.
  IStaticText* label = nullptr;
  IEntryField* field = nullptr;
  IPushButton* button = nullptr;
  DialogRun run([&](DialogRun& r, IFrameWindow& d) {
    d.setBackgroundColor(IColor(0, 128, 128));
    d.setForegroundColor(IColor(0, 0, 128));
    label = &r.Keep(std::make_unique<IStaticText>(0, &d, &d, At(20, 300, 230, 20)));
    label->setText("Initial Image File Location");
    field = &r.Keep(std::make_unique<IEntryField>(2200, &d, &d, At(260, 300, 210, 22)));
    field->setText("C:");
    button = &r.Keep(std::make_unique<IPushButton>(2212, &d, &d, At(20, 20, 80, 26)));
    button->setText("Continue");
    button->setBackgroundColor(IColor(255, 130, 130));  // its own colour, as the Finder button
  });
  auto& d = run.driver();
  pl::Rect l = d.Info(label->handle())->rect, f = d.Info(field->handle())->rect, b = d.Info(button->handle())->rect;
  // The samples are taken near the edges, away from the text, so that they hit the background: the
  // label and the field near their right end, the button near its lower-left corner.
  EXPECT_EQ(d.PixelAt(l.right() - 2, l.y + 1), 0x008080u);
  EXPECT_EQ(d.PixelAt(f.right() - 6, f.y + f.cy / 2), 0xFFFFFFu);
  EXPECT_EQ(d.PixelAt(b.x + 6, b.y + 6), 0xFF8282u);
  // Searches the whole rectangle and stops at the first match. The right and top limits are
  // exclusive.
  auto has = [&](const pl::Rect& r, uint32_t rgb) {
    for (int32_t y = r.y; y < r.top(); ++y)
      for (int32_t x = r.x; x < r.right(); ++x)
        if (d.PixelAt(x, y) == rgb) return true;
    return false;
  };
  EXPECT_TRUE(has(l, 0x000080));  // navy text on the label
  EXPECT_TRUE(has(f, 0x000080));  // and in the field
}

}  // namespace
