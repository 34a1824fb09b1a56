// The clipboard's store: who may set and query it, ownership of the bitmap, the copy a test
// reads through the driver, and the encodings other programs get under X11.
#include <gtest/gtest.h>
#include <png.h>

#include "platform/clipboard/clipboard_internal.h"
#include "platform/gpi/gpi_testing.h"
#include "platform/iclui.h"
#include "platform/os2.h"
#include "support/session.h"
#include "tests/platform/gpi/gpi_fixture.h"

namespace {

using gpitest::Header;

// A bitmap of cx x cy pels with the grey ramp, selected in no presentation space.
HBITMAP FreeBitmap(HPS hps, ULONG cx, ULONG cy, BYTE first = 0) {
  BITMAPINFO2 info;
  gpitest::FillInfo(info, cx, cy, 8);
  std::vector<BYTE> pels(((cx + 3) / 4 * 4) * cy);
  for (size_t i = 0; i < pels.size(); ++i) pels[i] = BYTE(first + i);
  BITMAPINFOHEADER2 h = Header(cx, cy, 8);
  return GpiCreateBitmap(hps, &h, CBM_INIT, pels.data(), &info);
}

TEST(Clipboard, TakesOnlyWhatTheOpenerGivesAndOwnsIt) {
  auto d = test::StartSession([] {
    const HAB hab = IThread::current().anchorBlock();
    gpitest::MemorySurface surface(8, 4);
    const HBITMAP a = FreeBitmap(surface.hps, 8, 4), b = FreeBitmap(surface.hps, 4, 4, 7);
    // Closed: nothing is taken or given.
    EXPECT_FALSE(WinSetClipbrdData(hab, a, CF_BITMAP, CFI_HANDLE));
    EXPECT_EQ(WinQueryClipbrdData(hab, CF_BITMAP), 0u);
    EXPECT_FALSE(WinEmptyClipbrd(hab));
    EXPECT_FALSE(WinCloseClipbrd(hab));

    EXPECT_TRUE(WinOpenClipbrd(hab));
    struct Row {
      const char* why;
      LHANDLE data;
      ULONG fmt, flags;
    };
    const Row refused[] = {
        {"a bitmap selected in a presentation space", surface.hbm, CF_BITMAP, CFI_HANDLE},
        {"a format other than the bitmap", a, CF_TEXT, CFI_POINTER},
        {"a bitmap not given as a handle", a, CF_BITMAP, CFI_POINTER},
        {"no bitmap", 0, CF_BITMAP, CFI_HANDLE},
        {"a handle of no bitmap", a + 0x10000, CF_BITMAP, CFI_HANDLE},
    };
    for (const Row& row : refused) {
      SCOPED_TRACE(row.why);
      EXPECT_FALSE(WinSetClipbrdData(hab, row.data, row.fmt, row.flags));
      EXPECT_EQ(WinQueryClipbrdData(hab, CF_BITMAP), 0u);
    }
    EXPECT_TRUE(pl::gpi::testing::ReadBitmap(surface.hbm));  // a refused bitmap stays its owner's

    EXPECT_TRUE(WinSetClipbrdData(hab, a, CF_BITMAP, CFI_HANDLE));
    EXPECT_EQ(WinQueryClipbrdData(hab, CF_BITMAP), a);
    EXPECT_EQ(WinQueryClipbrdData(hab, CF_TEXT), 0u);
    // The next bitmap takes its place; the clipboard deletes the one it held.
    EXPECT_TRUE(WinSetClipbrdData(hab, b, CF_BITMAP, CFI_HANDLE));
    EXPECT_FALSE(pl::gpi::testing::ReadBitmap(a));
    EXPECT_TRUE(WinCloseClipbrd(hab));
    EXPECT_EQ(pl::clipboard::CurrentBitmap(), b);  // closing keeps the data

    EXPECT_TRUE(WinOpenClipbrd(hab));
    EXPECT_TRUE(WinEmptyClipbrd(hab));
    EXPECT_FALSE(pl::gpi::testing::ReadBitmap(b));
    EXPECT_EQ(WinQueryClipbrdData(hab, CF_BITMAP), 0u);
    EXPECT_TRUE(WinCloseClipbrd(hab));
    return 0;
  });
  EXPECT_EQ(d->WaitForExit().exitCode, 0);
}

TEST(Clipboard, TheDriverReadsTheBitmapAndANewSessionStartsEmpty) {
  for (int session = 0; session < 2; ++session) {
    SCOPED_TRACE(session);
    auto d = test::StartSession([&] {
      const HAB hab = IThread::current().anchorBlock();
      EXPECT_EQ(pl::clipboard::CurrentBitmap(), 0u);
      gpitest::MemorySurface surface(4, 4);
      WinOpenClipbrd(hab);
      WinSetClipbrdData(hab, FreeBitmap(surface.hps, 6, 2, 10), CF_BITMAP, CFI_HANDLE);
      WinCloseClipbrd(hab);
      return 0;
    });
    d->WaitForExit();
    auto held = d->ClipboardBitmap();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->cx, 6);
    EXPECT_EQ(held->cy, 2);
    EXPECT_EQ(held->pels[0], 10u);
    EXPECT_EQ(held->pels[6], 18u);  // row 1 starts 8 bytes on: rows are padded to 4
    EXPECT_EQ(held->table.size(), 256u);
  }
}

// What other programs get: rows top-down, colours through the bitmap's own table.
TEST(Clipboard, EncodesTheImageForOtherPrograms) {
  pl::clipboard::Image image;
  image.width = 3;
  image.height = 2;
  image.rgb = {0xFF0000, 0x00FF00, 0x0000FF, 0x102030, 0x405060, 0xFFFFFF};
  const std::string png = pl::clipboard::EncodePng(image);
  png_image read{};
  read.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&read, png.data(), png.size()));
  read.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(read));
  ASSERT_TRUE(png_image_finish_read(&read, nullptr, rgb.data(), 0, nullptr));
  EXPECT_EQ(read.width, 3u);
  EXPECT_EQ(read.height, 2u);
  EXPECT_EQ(rgb, (std::vector<png_byte>{255, 0, 0, 0, 255, 0, 0, 0, 255, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 255, 255, 255}));

  const std::string bmp = pl::clipboard::EncodeBmp(image);
  ASSERT_EQ(bmp.size(), 54u + 2 * 12);  // rows of 9 bytes padded to 12
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  auto at = [&](size_t i) { return static_cast<unsigned char>(bmp[i]); };
  EXPECT_EQ(at(18), 3);   // width
  EXPECT_EQ(at(22), 2);   // height: positive, the bottom row first
  EXPECT_EQ(at(28), 24);  // bits per pel
  // The bottom row (the image's second) first, blue, green, red.
  EXPECT_EQ(std::vector<unsigned char>({at(54), at(55), at(56)}), (std::vector<unsigned char>{0x30, 0x20, 0x10}));
  EXPECT_EQ(std::vector<unsigned char>({at(66), at(67), at(68)}), (std::vector<unsigned char>{0, 0, 255}));
  EXPECT_TRUE(pl::clipboard::EncodePng({}).empty());
}

// The image of an index bitmap goes through the bitmap's own colour table, top row first.
TEST(Clipboard, TheImageIsTheBitmapsColours) {
  auto d = test::StartSession([] {
    const HAB hab = IThread::current().anchorBlock();
    gpitest::MemorySurface surface(4, 4);
    BITMAPINFO2 info;
    gpitest::FillInfo(info, 4, 2, 8);
    info.argbColor[1] = RGB2{0x33, 0x22, 0x11, 0};  // blue, green, red
    const BYTE pels[8] = {1, 0, 0, 0, 2, 2, 2, 2};   // bottom row first
    BITMAPINFOHEADER2 h = Header(4, 2, 8);
    const HBITMAP hbm = GpiCreateBitmap(surface.hps, &h, CBM_INIT, pels, &info);
    WinOpenClipbrd(hab);
    WinSetClipbrdData(hab, hbm, CF_BITMAP, CFI_HANDLE);
    WinCloseClipbrd(hab);
    auto image = pl::clipboard::CurrentImage();
    EXPECT_TRUE(image);
    if (image) {
      EXPECT_EQ(image->rgb, (std::vector<uint32_t>{0x020202, 0x020202, 0x020202, 0x020202, 0x112233, 0, 0, 0}));
    }
    return 0;
  });
  d->WaitForExit();
}

}  // namespace
