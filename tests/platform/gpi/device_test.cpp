// Device contexts, capabilities and presentation spaces.
#include "tests/platform/gpi/gpi_fixture.h"

namespace gpitest {
namespace {

using DeviceTest = GpiTest;

// The odd starting value makes a call that succeeds without writing show up as a mismatch in the
// caller. A failed call is reported but the test goes on.
LONG Caps(HDC hdc, LONG item) {
  LONG v = -12345;
  EXPECT_TRUE(DevQueryCaps(hdc, item, 1, &v)) << "item " << item;
  return v;
}

TEST_F(DeviceTest, DisplayCapsFollowTheConfiguredDesktop) {
  struct Row {
    int32_t width, height;
    uint32_t colours;
    LONG bitCount, colorIndex, formatBits;
  };
  // CAPS_COLOR_INDEX is min(C, 256) - 1; the first bitmap format is 8-bit up to 256 colours.
  const Row rows[] = {
      {1024, 768, 256, 8, 255, 8},
      {800, 600, 16, 4, 15, 8},
      {1280, 1024, 65536, 16, 255, 24},
      {1920, 1200, 16777216, 24, 255, 24},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.width << "x" << r.height << "x" << r.colours);
    // The reference reaches the shared configuration itself, so these writes apply to the device
    // opened below. They have to come before DevOpenDC.
    auto& cfg = pl::config::Get();
    cfg.desktopWidth = r.width;
    cfg.desktopHeight = r.height;
    cfg.colorCount = r.colours;
    HDC hdc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
    ASSERT_NE(hdc, 0u);
    EXPECT_EQ(Caps(hdc, CAPS_WIDTH), r.width);
    EXPECT_EQ(Caps(hdc, CAPS_HEIGHT), r.height);
    EXPECT_EQ(Caps(hdc, CAPS_COLORS), LONG(r.colours));
    // The bit count is the power of two that gives the colours: 16 is 4 bits, 65536 is 16. It can
    // differ from the bitmap format, which is 8 bits even for 16 colours.
    EXPECT_EQ(Caps(hdc, CAPS_COLOR_BITCOUNT), r.bitCount);
    EXPECT_EQ(Caps(hdc, CAPS_COLOR_PLANES), 1);
    EXPECT_EQ(Caps(hdc, CAPS_COLOR_INDEX), r.colorIndex);
    EXPECT_EQ(Caps(hdc, CAPS_BITMAP_FORMATS), 1);
    EXPECT_EQ(Caps(hdc, CAPS_HORIZONTAL_FONT_RES), 96);
    EXPECT_EQ(Caps(hdc, CAPS_VERTICAL_FONT_RES), 96);
    HPS hps = GpiCreatePS(0, hdc, nullptr, PU_PELS | GPIA_ASSOC | GPIT_MICRO);
    // Four LONGs hold two pairs of planes and bits. As only one format exists, the second pair
    // must be overwritten with zeros, which the -1 filling lets the test see.
    LONG formats[4] = {-1, -1, -1, -1};
    ASSERT_TRUE(GpiQueryDeviceBitmapFormats(hps, 4, formats));
    EXPECT_EQ(formats[0], 1);
    EXPECT_EQ(formats[1], r.formatBits);
    EXPECT_EQ(formats[2], 0);
    // The PS goes first because DevCloseDC refuses a DC that still has one.
    GpiDestroyPS(hps);
    EXPECT_EQ(DevCloseDC(hdc), DEV_OK);
  }
}

TEST_F(DeviceTest, EveryItemIsFilledAndUndefinedOnesAreZero) {
  HDC hdc = DevOpenDC(0, OD_INFO, "*", 0, nullptr, 0);
  ASSERT_NE(hdc, 0u);
  // The eleven items of the display object's diagnostic line, in its order.
  const LONG items[] = {23, 256, 34, 15, 16, 37, 38, 1, 64, 16, 3};
  // The values match the items by position, and item 16 is asked for twice. Items 64 and 256 are
  // undefined, which makes them 0 and not an error.
  const LONG expected[] = {1, 0, 255, 1, 8, 96, 96, CAPS_IO_SUPPORTS_IO, 0, 8, 0x0100};
  for (size_t i = 0; i < std::size(items); ++i) {
    SCOPED_TRACE(items[i]);
    EXPECT_EQ(Caps(hdc, items[i]), expected[i]);
  }
  // A range that crosses the defined items fills every slot.
  std::vector<LONG> values(300, -7);
  // The range starts at item 0, so each item's number is also its index in the vector.
  ASSERT_TRUE(DevQueryCaps(hdc, 0, 300, values.data()));
  EXPECT_EQ(values[CAPS_WIDTH], 1024);
  EXPECT_EQ(values[CAPS_COLORS], 256);
  // No slot may keep the -7, including those for undefined items.
  EXPECT_EQ(std::count(values.begin(), values.end(), -7), 0);
  EXPECT_EQ(values[64], 0);
  EXPECT_EQ(values[256], 0);
  // Bad requests fail and write nothing.
  LONG v = -7;
  EXPECT_FALSE(DevQueryCaps(hdc, -1, 1, &v));
  EXPECT_FALSE(DevQueryCaps(hdc, 0, -1, &v));
  EXPECT_FALSE(DevQueryCaps(hdc, 0, 1, nullptr));
  EXPECT_EQ(v, -7);
  DevCloseDC(hdc);
  EXPECT_FALSE(DevQueryCaps(hdc, CAPS_WIDTH, 1, &v)) << "a closed DC is stale";
}

TEST_F(DeviceTest, OneCapsItemCanBeMadeToFail) {
  HDC hdc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
  // The fault stays in force for every later query of this item until it is cleared with -1.
  pl::gpi::testing::FailCapsItem(CAPS_COLORS);
  LONG v = -1;
  EXPECT_FALSE(DevQueryCaps(hdc, CAPS_COLORS, 1, &v));
  EXPECT_TRUE(DevQueryCaps(hdc, CAPS_WIDTH, 1, &v));
  EXPECT_EQ(v, 1024);
  LONG range[3];
  // The range starts one item before the failing one. Unlike a bad request, which writes nothing,
  // this failure still fills the other slots, so a caller cannot take FALSE to mean that its
  // buffer is unchanged.
  EXPECT_FALSE(DevQueryCaps(hdc, CAPS_COLORS - 1, 3, range)) << "a range holding the item fails";
  EXPECT_EQ(range[0], 7) << "CAPS_SMALL_CHAR_WIDTH is still filled";
  EXPECT_EQ(range[1], 0) << "the failing item reads 0";
  EXPECT_EQ(range[2], 1) << "CAPS_COLOR_PLANES";
  pl::gpi::testing::FailCapsItem(-1);
  EXPECT_TRUE(DevQueryCaps(hdc, CAPS_COLORS, 1, &v));
  EXPECT_EQ(v, 256);
  DevCloseDC(hdc);
}

TEST_F(DeviceTest, OpenRequestsForKindsAndAddresses) {
  // PSZ points to writable characters, hence the cast, but string literals must never be written
  // to. The first element is the address that decides whether the request is for the display.
  PSZ display[4] = {const_cast<PSZ>("Display"), nullptr, nullptr, nullptr};
  PSZ printer[4] = {const_cast<PSZ>("LPT1_QUEUE"), nullptr, nullptr, nullptr};
  struct Row {
    const char* name;
    LONG type;
    LONG count;
    PDEVOPENDATA data;
    bool opens;
  };
  // A positive count needs data, and a count of 0 needs none. OD_INFO opens for the address
  // "Display" and is refused for a queue, so the type alone does not settle it.
  const Row rows[] = {
      {"memory, no data", OD_MEMORY, 0, nullptr, true},
      {"memory, Display address", OD_MEMORY, 4, display, true},
      {"info, Display", OD_INFO, 4, display, true},
      {"direct, no data", OD_DIRECT, 0, nullptr, true},
      {"info for a printer queue", OD_INFO, 4, printer, false},  // the print module's
      {"queued", OD_QUEUED, 4, printer, false},
      {"metafile", OD_METAFILE, 0, nullptr, false},
      {"count without data", OD_MEMORY, 2, nullptr, false},
      {"negative count", OD_MEMORY, -1, nullptr, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    HDC hdc = DevOpenDC(0, r.type, "*", r.count, r.data, 0);
    EXPECT_EQ(hdc != 0, r.opens);
    if (hdc) {
      EXPECT_EQ(DevCloseDC(hdc), DEV_OK);
    }
  }
  // Refused requests must leave no device context behind either.
  EXPECT_EQ(pl::gpi::testing::LiveDeviceContexts(), 0u);
}

TEST_F(DeviceTest, PresSpaceLifecycleAndAssociation) {
  HDC hdc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
  // A page of zero by zero asks for the default, which is the size of the device: 1024 by 768
  // here.
  SIZEL page{0, 0};
  HPS hps = GpiCreatePS(0, hdc, &page, PU_PELS | GPIA_ASSOC | GPIT_MICRO);
  ASSERT_NE(hps, 0u);
  EXPECT_EQ(GpiQueryDevice(hps), hdc);
  SIZEL size{};
  // The units share the returned value with other options, so they are masked out before the
  // comparison.
  EXPECT_EQ(GpiQueryPS(hps, &size) & PU_TWIPS, PU_PELS);
  EXPECT_EQ(size.cx, 1024);
  EXPECT_EQ(size.cy, 768);
  // One PS per memory DC, and the DC stays open while its PS is associated.
  EXPECT_EQ(GpiCreatePS(0, hdc, &page, PU_PELS | GPIA_ASSOC), 0u);
  EXPECT_EQ(DevCloseDC(hdc), DEV_ERROR);
  // Associating with 0 detaches the DC but keeps the PS alive. GpiQueryDevice then gives 0,
  // whereas a destroyed PS gives HDC_ERROR.
  EXPECT_TRUE(GpiAssociate(hps, 0));
  EXPECT_EQ(GpiQueryDevice(hps), 0u);
  EXPECT_TRUE(GpiAssociate(hps, hdc));
  EXPECT_FALSE(GpiAssociate(hps, hdc)) << "already associated";
  // Destroying the PS also ends its association, which is why the DC can be closed afterwards.
  EXPECT_TRUE(GpiDestroyPS(hps));
  EXPECT_FALSE(GpiDestroyPS(hps)) << "stale";
  EXPECT_EQ(GpiQueryDevice(hps), HDC_ERROR);
  EXPECT_EQ(DevCloseDC(hdc), DEV_OK);
  EXPECT_EQ(DevCloseDC(hdc), DEV_ERROR);
  // Unsupported units, a stale DC, association without a DC.
  HDC other = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
  EXPECT_EQ(GpiCreatePS(0, other, &page, PU_LOMETRIC | GPIA_ASSOC), 0u);
  // This DC was closed above, so its handle is stale.
  EXPECT_EQ(GpiCreatePS(0, hdc, &page, PU_PELS | GPIA_ASSOC), 0u);
  EXPECT_EQ(GpiCreatePS(0, 0, &page, PU_PELS | GPIA_ASSOC), 0u);
  DevCloseDC(other);
  EXPECT_EQ(pl::gpi::testing::LivePresSpaces(), 0u);
}

TEST_F(DeviceTest, TwipsPagesMapByTheDisplayResolution) {
  HDC hdc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
  SIZEL page{0, 0};
  HPS hps = GpiCreatePS(0, hdc, &page, PU_TWIPS | GPIA_ASSOC);
  ASSERT_NE(hps, 0u);
  SIZEL size{};
  EXPECT_EQ(GpiQueryPS(hps, &size) & 0xFC, PU_TWIPS);
  EXPECT_EQ(size.cx, 1024 * 15);  // 1440 twips per inch, 96 pels per inch
  BITMAPINFOHEADER2 h = Header(40, 40, 8);
  HBITMAP hbm = GpiCreateBitmap(hps, &h, 0, nullptr, nullptr);
  GpiSetBitmap(hps, hbm);
  GpiSetColor(hps, 9);
  // 150 twips are 10 pels; 164 are still 10 (floor).
  POINTL at{150, 164};
  EXPECT_EQ(GpiSetPel(hps, &at), GPI_OK);
  auto pels = pl::gpi::testing::ReadBitmap(hbm)->pels;
  // Pels are stored row by row from the bottom, so (10, 10) in a bitmap 40 wide is element 410.
  EXPECT_EQ(pels[10 * 40 + 10], 9u);
  EXPECT_EQ(std::count(pels.begin(), pels.end(), 9u), 1);
  GpiSetBitmap(hps, 0);
  GpiDeleteBitmap(hbm);
  GpiDestroyPS(hps);
  DevCloseDC(hdc);
}

TEST_F(DeviceTest, CreatePresSpaceCanBeMadeToFail) {
  HDC hdc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
  // One more creation succeeds and all later ones fail, until -1 lifts the limit.
  pl::gpi::testing::FailCreatePresSpaceAfter(1);
  HPS first = GpiCreatePS(0, hdc, nullptr, PU_PELS | GPIA_ASSOC);
  EXPECT_NE(first, 0u);
  // The first PS has to go before the next attempt. Otherwise the refusal could come from the DC
  // already having a PS and would prove nothing about the limit.
  GpiDestroyPS(first);
  EXPECT_EQ(GpiCreatePS(0, hdc, nullptr, PU_PELS | GPIA_ASSOC), 0u);
  EXPECT_EQ(GpiCreatePS(0, hdc, nullptr, PU_PELS | GPIA_ASSOC), 0u);
  pl::gpi::testing::FailCreatePresSpaceAfter(-1);
  HPS again = GpiCreatePS(0, hdc, nullptr, PU_PELS | GPIA_ASSOC);
  EXPECT_NE(again, 0u);
  GpiDestroyPS(again);
  DevCloseDC(hdc);
}

}  // namespace
}  // namespace gpitest
