// The print part's units, forms and page geometry against the worked figures of its design:
// millimetres to fixed inches and twips, the Letter and A4 page and drawing areas, the margin
// rule for forms with wide clip limits, and the image's rectangle on the page.
#include <gtest/gtest.h>

#include <vector>

#include "print/prtdata.h"

namespace {

TEST(PrintUnits, ConversionsOfTheWorkedFigures) {
  struct Row {
    long mm;
    FIXED fixedInches;  // whole << 16 | rounded fraction
    LONG twipsOfFixed;  // FixedInchesToTwips of that
    LONG twips;         // MMToTwips: truncated
  };
  static const Row rows[] = {
      {10, 25802, 566, 566},         // a 10 mm clip limit
      {216, (8 << 16) | 33026, 12245, 12245},  // the width of Letter
      {20, 0xC993, 1133, 1133},      // a 20 mm clip limit: 0.787 inch
      {13, 0x8306, 737, 737},        // a 13 mm clip limit
      {279, (10 << 16) | 64504, 15817, 15817},  // the height of Letter
      {0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mm);
    EXPECT_EQ(MMtoFixedInch(r.mm), r.fixedInches);
    EXPECT_EQ(FixedInchesToTwips(r.fixedInches), r.twipsOfFixed);
    EXPECT_EQ(MMToTwips(r.mm), r.twips);
  }
  EXPECT_EQ(FixedInchesToTwips(kDefaultMargin), 720);  // half an inch
}

// A record with the built-in forms and form `index` chosen, margins at their defaults.
MAIN_PARM& WithBuiltInForm(MAIN_PARM& mp, ULONG index) {
  mp.cForms = BuiltInForms(mp.ahcinfo, kMaxForms);
  mp.iForm = index;
  RaiseMarginsToForm(&mp, mp.ahcinfo[index]);
  SetPageAndDrawingSize(&mp);
  return mp;
}

TEST(PrintForms, PageAndDrawingAreaOfTheBuiltInForms) {
  struct Row {
    ULONG form;
    const char* name;
    LONG pageWidth, pageHeight, drawWidth, drawHeight;
  };
  static const Row rows[] = {
      {0, "Letter", 12245, 15817, 10805, 14377},
      {1, "A4", 11962, 16837, 10522, 15397},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    MAIN_PARM mp;
    WithBuiltInForm(mp, r.form);
    EXPECT_STREQ(mp.ahcinfo[r.form].szFormname, r.name);
    EXPECT_EQ(FixedInchesToTwips(mp.fxPageWidth), r.pageWidth);
    EXPECT_EQ(FixedInchesToTwips(mp.fxPageHeight), r.pageHeight);
    EXPECT_EQ(mp.lDrawWidth, r.drawWidth);
    EXPECT_EQ(mp.lDrawHeight, r.drawHeight);
    // The built-in clip limits are narrower than half an inch: the margins stay.
    EXPECT_EQ(mp.fxLeftMargin, kDefaultMargin);
    EXPECT_EQ(mp.fxTopMargin, kDefaultMargin);
  }
  MAIN_PARM mp;
  mp.cForms = BuiltInForms(mp.ahcinfo, kMaxForms);
  EXPECT_EQ(mp.cForms, 2u);
  EXPECT_EQ(mp.ahcinfo[0].flAttributes, HC_CURRENT | HC_SELECTABLE);  // Letter is the current form
  EXPECT_EQ(mp.ahcinfo[1].flAttributes, 0);
  EXPECT_EQ(BuiltInForms(mp.ahcinfo, 1), 1u);  // the capacity holds
}

TEST(PrintForms, MarginsAreRaisedToWideClipLimitsAndNeverLowered) {
  struct Row {
    const char* why;
    HCINFO form;
    FIXED left, right, top, bottom;
  };
  static const Row rows[] = {
      {"a 20 mm left clip raises the left margin only", {"Wide", 216, 279, 20, 10, 206, 269, 0, 0, 1},
       0xC993, kDefaultMargin, kDefaultMargin, kDefaultMargin},
      {"a 13 mm left clip", {"Narrow", 216, 279, 13, 10, 206, 269, 0, 0, 1}, 0x8306, kDefaultMargin,
       kDefaultMargin, kDefaultMargin},
      {"right, top and bottom from the far clip edges", {"Edges", 216, 279, 0, 20, 196, 259, 0, 0, 1},
       kDefaultMargin, 0xC993, 0xC993, 0xC993},
      {"clips inside half an inch leave every margin", {"Letter", 216, 279, 10, 10, 206, 269, 0, 0, 3},
       kDefaultMargin, kDefaultMargin, kDefaultMargin, kDefaultMargin},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    MAIN_PARM mp;
    RaiseMarginsToForm(&mp, r.form);
    EXPECT_EQ(mp.fxLeftMargin, r.left);
    EXPECT_EQ(mp.fxRightMargin, r.right);
    EXPECT_EQ(mp.fxTopMargin, r.top);
    EXPECT_EQ(mp.fxBottomMargin, r.bottom);
  }
  MAIN_PARM mp;
  mp.fxLeftMargin = 0x20000;  // two inches stay two inches
  RaiseMarginsToForm(&mp, rows[0].form);
  EXPECT_EQ(mp.fxLeftMargin, 0x20000);
}

TEST(PrintGeometry, DrawingAreaIsShiftedByTheClipAreaAndKeptOnThePage) {
  MAIN_PARM mp;
  WithBuiltInForm(mp, 0);
  POINTL ll, ur;
  CalculateDrawingArea(&mp, 1, &ll, &ur);
  EXPECT_EQ(ll.x, 154);
  EXPECT_EQ(ll.y, 154);
  EXPECT_EQ(ur.x, 10959);
  EXPECT_EQ(ur.y, 14531);

  // A clip limit beyond the margin: the lower-left corner stops at 0, the upper-right does not.
  mp.ahcinfo[0].xLeftClip = 30;  // 1700 twips, more than the 720 of the margin
  CalculateDrawingArea(&mp, 1, &ll, &ur);
  EXPECT_EQ(ll.x, 0);
  EXPECT_EQ(ur.x, 720 + 10805 - MMToTwips(30));
  EXPECT_EQ(ll.y, 154);
}

TEST(PrintGeometry, ImageRectangleOnLetter) {
  struct Row {
    const char* why;
    ULONG cx, cy;
    POINTL lowerLeft, upperRight;
  };
  static const Row rows[] = {
      {"the width fixes the scale: full width, hanging from the top", 800, 600, {154, 6428}, {10959, 14531}},
      {"the height fixes the scale: full height at the left edge", 100, 800, {154, 154}, {154 + 1797, 14531}},
      {"a square image on the tall area: the width fixes it", 800, 800, {154, 14531 - 10805}, {10959, 14531}},
      // 10805 / 71 * 71 is a hair below 10805 in floating point; the fit truncates it.
      {"the floating-point fit loses a twip", 71, 50, {154, 14531 - 7609}, {154 + 10804, 14531}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    MAIN_PARM mp;
    WithBuiltInForm(mp, 0);
    mp.cxBitmap = r.cx;
    mp.cyBitmap = r.cy;
    POINTL ll, ur, target[2];
    CalculateDrawingArea(&mp, 1, &ll, &ur);
    FitImageToArea(&mp, ll, ur, target);
    EXPECT_EQ(target[0].x, r.lowerLeft.x);
    EXPECT_EQ(target[0].y, r.lowerLeft.y);
    EXPECT_EQ(target[1].x, r.upperRight.x);
    EXPECT_EQ(target[1].y, r.upperRight.y);
  }
}

TEST(PrintSearch, FormsMatchUpToTheirFirstBlank) {
  HCINFO forms[3] = {};
  std::strcpy(forms[0].szFormname, "Letter");
  std::strcpy(forms[1].szFormname, "A4 210 x 297 mm");
  std::strcpy(forms[2].szFormname, "A4");
  struct Row {
    const char* name;
    long index;
  };
  static const Row rows[] = {
      {"Letter", 0}, {"A4", 1}, {"A4 (wide)", 1}, {"Lett", -1}, {"Legal", -1}, {"", -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(FindForm(const_cast<PSZ>(r.name), forms, 3), r.index);
  }
}

TEST(PrintSearch, QueuesFoundByWholeNameAndSortedStablyByDescription) {
  // A CUPS queue name of 100 characters is found whole; one differing in its last one is not.
  std::string longName(100, 'q'), otherLong = std::string(99, 'q') + "r";
  char empty[] = "", lab[] = "Lab printer", pdf[] = "Print to PDF file", a[] = "A", b[] = "B", c[] = "C", d[] = "D";
  std::vector<PRQINFO3> queues(4);
  queues[0].pszName = a, queues[0].pszComment = pdf;
  queues[1].pszName = b, queues[1].pszComment = lab;
  queues[2].pszName = longName.data(), queues[2].pszComment = empty;
  queues[3].pszName = c, queues[3].pszComment = lab;
  EXPECT_EQ(FindQueue(longName.data(), queues.data(), 4), 2);
  EXPECT_EQ(FindQueue(otherLong.data(), queues.data(), 4), -1);
  EXPECT_EQ(FindQueue(d, queues.data(), 4), -1);

  std::stable_sort(queues.begin(), queues.end(),
                   [](const PRQINFO3& x, const PRQINFO3& y) { return SortQueues(&x, &y) < 0; });
  std::vector<std::string> order;
  for (const auto& q : queues) order.push_back(q.pszName);
  // The empty description first; the two "Lab printer" queues keep their order.
  EXPECT_EQ(order, (std::vector<std::string>{longName, "B", "C", "A"}));
}

TEST(PrintText, DocumentBaseNameAndCountFields) {
  struct Name {
    const char* docName;
    const char* shown;
  };
  static const Name names[] = {
      {"C:\\IMAGES\\C4369805.IMQ", "C4369805.IMQ"},
      {"/home/user/images/c4369805.imq", "c4369805.imq"},
      {"c4369805.imq", "c4369805.imq"},  // no directory: the whole name
      {"C:\\IMAGES\\", "C:\\IMAGES\\"},   // nothing after the last backslash: the whole name
      {"", ""},
  };
  for (const Name& n : names) {
    SCOPED_TRACE(n.docName);
    EXPECT_EQ(DocumentBaseName(n.docName), n.shown);
  }
  struct Count {
    const char* text;
    bool valid;
  };
  static const Count counts[] = {
      {"", true}, {"1", true}, {"12", true}, {"65535", true},
      {"0", false}, {"a", false}, {"1a", false}, {"65536", false}, {"-1", false}, {"000012", true}, {"99999999999999999999", false},
  };
  for (const Count& c : counts) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsCountFieldTextValid(c.text), c.valid);
  }
}

}  // namespace
