// A dialog holding every kind of control, drawn on the headless desktop: the colours the
// controls must show (grey faces, white fields, black text, blue selection, grey disabled
// text), and a PNG of it in the build directory to look at.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "platform/desktop/input.h"
#include "platform/resources/resources.h"
#include "support/window_pixels.h"

namespace {

using test::Shows;

using controlstest::DialogRun;

// x and y give the lower-left corner, not the top-left: y grows upwards here, so a larger y puts a
// control higher in the dialog.
IRectangle At(long x, long y, long cx, long cy) { return IRectangle(IPoint(x, y), ISize(cx, cy)); }

// Build registers the picture under this number and the bitmap control looks it up by the same
// number, so both must use the constant.
constexpr ULONG kBitmapId = 700;

// A 48 x 48 picture: a blue-to-red ramp with a white lower-left pel, so its orientation shows.
pl::res::Bitmap Picture() {
  // The pels are 8-bit indexes into colors. Row 0 is the bottom row, which is why pels[0] is the
  // lower-left pel that the test reads back at the control's origin.
  pl::res::Bitmap b;
  b.width = b.height = 48;
  // Entry i is 0xRRGGBB with red i and blue 255 - i: entry 0 is 0x0000FF, pure blue, and entry 235
  // is 0xEB0014, nearly red.
  for (uint32_t i = 0; i < 256; ++i) b.colors.push_back((i << 16) | (255 - i));
  // The last entry is taken out of the ramp to serve as white. The ramp itself stops at index 47 *
  // 5 = 235, so the only white pel is the one set by hand below.
  b.colors[255] = 0xFFFFFF;
  for (int32_t y = 0; y < 48; ++y)
    for (int32_t x = 0; x < 48; ++x) b.pels.push_back(static_cast<uint8_t>(x * 5));
  b.pels[0] = 255;
  return b;
}

// Plain pointers for the test to reach the controls by. They own nothing: each control is handed
// to DialogRun::Keep, and Build stores the address of what Keep returns, so a pointer is good only
// while the run holds its control.
struct Everything {
  IStaticText* label = nullptr;
  IEntryField *entry = nullptr, *readOnly = nullptr, *low = nullptr;
  IPushButton *ok = nullptr, *cancel = nullptr, *off = nullptr;
  ICheckBox *on = nullptr, *clear = nullptr;
  IGroupBox* group = nullptr;
  IRadioButton *sobel = nullptr, *hat = nullptr, *nnt = nullptr;
  IListBox* list = nullptr;
  IComboBox* combo = nullptr;
  IMultiLineEdit* mle = nullptr;
  ISlider* slider = nullptr;
  IBitmapControl* bitmap = nullptr;
  INotebook* book = nullptr;
};

// Creates the controls inside the DialogRun constructor and fills e. Several states are set up
// just so that a colour appears: the disabled button and radio button for grey text, the selected
// list item for blue, the moved slider arm for its ribbon.
void Build(DialogRun& r, IFrameWindow& d, Everything& e) {
  d.moveSizeTo(At(20, 20, 900, 560));
  // The picture has to be registered before the bitmap control is made further down, because that
  // control is given only the resource number.
  pl::res::RegisterBitmap(kBitmapId, Picture());
  // The box is a sibling of the radio buttons, not their parent: all have the dialog as parent,
  // and the buttons lie inside its rectangle (y from 380 to 465 within 300 to 500).
  e.group = &r.Keep(std::make_unique<IGroupBox>(10, &d, &d, At(16, 300, 200, 200)));
  e.group->setText("Filter Operation");
  e.label = &r.Keep(std::make_unique<IStaticText>(11, &d, &d, At(232, 470, 150, 20)));
  e.label->setText("Initial Image Files");
  e.entry = &r.Keep(std::make_unique<IEntryField>(12, &d, &d, At(390, 470, 220, 22)));
  e.entry->setText("/home/user/images");
  e.readOnly = &r.Keep(std::make_unique<IEntryField>(13, &d, &d, At(390, 440, 220, 22)));
  e.readOnly->setText("read only");
  e.readOnly->disableDataUpdate();
  // As low as a template's 8 dialog units: 16 pels, one line of text.
  e.low = &r.Keep(std::make_unique<IEntryField>(26, &d, &d, At(630, 470, 210, 16)));
  // The letters g, j, p, q and y reach below the base line, so text clipped in the low field can
  // be seen in the PNG.
  e.low->setText("C:/TAVENO/WORK gjpqy");
  // The group style on the first button starts the group. The next two leave it out and so belong
  // to the same one.
  e.sobel = &r.Keep(std::make_unique<IRadioButton>(14, &d, &d, At(28, 440, 170, 25), IRadioButton::defaultStyle | IRadioButton::group));
  e.sobel->setText("Sobel");
  e.hat = &r.Keep(std::make_unique<IRadioButton>(15, &d, &d, At(28, 410, 170, 25)));
  e.hat->setText("Mexican Hat");
  e.nnt = &r.Keep(std::make_unique<IRadioButton>(16, &d, &d, At(28, 380, 170, 25)));
  e.nnt->setText("1 Layer NNT");
  // The third button is disabled for the grey-text row of the colour table, so the selection goes
  // to the second one.
  e.nnt->disable();
  e.hat->select();
  e.on = &r.Keep(std::make_unique<ICheckBox>(17, &d, &d, At(232, 410, 240, 20)));
  e.on->setText("Apply filters cumulatively");
  e.on->select();
  e.clear = &r.Keep(std::make_unique<ICheckBox>(18, &d, &d, At(232, 385, 240, 20)));
  e.clear->setText("Check to save preferences");
  // One of the names below is far longer than the others, to give the horizontal scroll bar
  // something to scroll in a list 200 pels wide.
  e.list = &r.Keep(std::make_unique<IListBox>(19, &d, &d, At(16, 120, 200, 170), IListBox::defaultStyle | IListBox::horizontalScroll));
  for (const char* name : {"GREY.PAL", "RAINBOW.PAL", "THERMAL.PAL", "JUPITER.PAL", "SATURN.PAL", "URANUS.PAL",
                           "NEPTUNE.PAL", "A_VERY_LONG_PALETTE_FILE_NAME.PAL", "IO.PAL"})
    e.list->addAsLast(name);
  e.list->select(1);
  // The height of 80 covers the field and its drop-down list together, not the field alone.
  e.combo = &r.Keep(std::make_unique<IComboBox>(20, &d, &d, At(232, 280, 200, 80)));
  for (const char* item : {"User Defined", "Kernel A", "Kernel B"}) e.combo->addAsLast(item);
  e.combo->select(0);
  e.mle = &r.Keep(std::make_unique<IMultiLineEdit>(21, &d, &d, At(232, 120, 240, 150)));
  e.mle->setText("IMAGE ID: 4369805\r\nTARGET: JUPITER\r\nSPACECRAFT: VOYAGER 1\r\n\r\nNotes typed\nby the user.");
  // Ten ticks, numbered 0 to 9. The texts set below are twice the index, so they run from 0 to 18.
  e.slider = &r.Keep(std::make_unique<ISlider>(22, &d, &d, At(488, 300, 315, 48), 10, 0,
                                               ISlider::defaultStyle | ISlider::alignBottom | ISlider::buttonsRight | ISlider::ribbonStrip));
  e.slider->setTickLength(5);
  for (unsigned long i = 0; i < 10; ++i) e.slider->setTickText(i, IString(static_cast<int>(i * 2)));
  // Away from tick 0 the ribbon strip has some length, and the colour table expects to find its
  // blue in the slider.
  e.slider->moveArmToTick(5);
  // The 20 x 20 size is smaller than the 48 x 48 picture on purpose: the end of the test checks
  // that the control grew to the bitmap's size.
  e.bitmap = &r.Keep(std::make_unique<IBitmapControl>(23, &d, &d, IResourceId(kBitmapId), At(820, 300, 20, 20)));
  e.book = &r.Keep(std::make_unique<INotebook>(24, &d, &d, At(488, 60, 400, 230),
                                               INotebook::visible | INotebook::spiralBinding | INotebook::roundedTabs |
                                                   INotebook::majorTabsBottom | INotebook::statusTextCenter));
  e.book->setMajorTabSize(ISize(120, 28));
  e.book->setMinorTabSize(ISize(70, 24));
  // These two colours are the 0x808080 and 0x00FFFF that the notebook row of the colour table
  // looks for, so change them together.
  e.book->setMajorTabBackgroundColor(IColor(128, 128, 128));
  e.book->setMinorTabBackgroundColor(IColor(0, 255, 255));
  using PS = INotebook::PageSettings;
  IPageHandle first = e.book->addLastPage(PS("c4369805", "", PS::majorTab | PS::autoPageSize | PS::statusTextOn));
  // Each minor page is put after the one before it, which gives the order c4369805, Stats, Notes,
  // c4369806.
  IPageHandle stats = e.book->addPageAfter(PS("Stats", "", PS::minorTab | PS::autoPageSize), first);
  e.book->addPageAfter(PS("Notes", "", PS::minorTab | PS::autoPageSize), stats);
  e.book->addLastPage(PS("c4369806", "", PS::majorTab | PS::autoPageSize));
  // The page window is a child of the notebook and starts with an empty rectangle. Its page was
  // added with autoPageSize, so the notebook gives it its size once setWindow has attached it.
  auto& page = r.Keep(std::make_unique<IMultiLineEdit>(25, e.book, e.book, IRectangle(), IMultiLineEdit::visible | IMultiLineEdit::border));
  page.setText("Finder Scope\nIMAGE ID: 4369805");
  e.book->setWindow(first, &page);
  e.ok = &r.Keep(std::make_unique<IPushButton>(1, &d, &d, At(16, 16, 90, 30), IPushButton::defaultStyle | IPushButton::defaultButton));
  e.ok->setText("OK");
  e.cancel = &r.Keep(std::make_unique<IPushButton>(2, &d, &d, At(120, 16, 90, 30)));
  e.cancel->setText("Cancel");
  e.off = &r.Keep(std::make_unique<IPushButton>(3, &d, &d, At(224, 16, 90, 30)));
  e.off->setText("Help");
  e.off->disable();
}

TEST(ControlsLook, EveryControlShowsItsColours) {
  // Must be declared before the run: the constructor's callback fills it by reference, and the
  // handles in the table below are read from it.
  Everything e;
  DialogRun run([&](DialogRun& r, IFrameWindow& d) { Build(r, d, e); });
  auto& d = run.driver();
  // Lets the dialog finish its pending work first, so that neither the PNG nor the colour checks
  // see a half-drawn window.
  d.WaitIdle();
  const std::string png = std::string(TAVENO_BINARY_DIR) + "/controls_dialog.png";
  ASSERT_TRUE(d.SavePng(png, run.dialog()));
  // The values are compared as 0xRRGGBB. The selection blue is also what the slider's ribbon is
  // checked against.
  constexpr uint32_t kFace = 0xCCCCCC, kWhite = 0xFFFFFF, kBlack = 0x000000, kSelection = 0x000080, kGreyText = 0x8C8C8C;
  const struct {
    const char* name;
    HWND hwnd;
    std::vector<uint32_t> colours;
  } rows[] = {
      {"entry field: white field, black text", e.entry->handle(), {kWhite, kBlack}},
      {"read-only field: grey", e.readOnly->handle(), {kFace, kBlack}},
      {"a field one line high", e.low->handle(), {kWhite, kBlack}},
      {"push button: grey face, black text", e.cancel->handle(), {kFace, kBlack}},
      {"disabled button: grey text", e.off->handle(), {kFace, kGreyText}},
      {"disabled radio button: grey text", e.nnt->handle(), {kGreyText}},
      {"list box: white, blue selection", e.list->handle(), {kWhite, kSelection, kBlack}},
      {"multi-line edit: white, black text", e.mle->handle(), {kWhite, kBlack}},
      {"slider: grey, black tick texts, ribbon", e.slider->handle(), {kFace, kBlack, kSelection}},
      {"notebook: cyan minor tabs, grey major tab", e.book->handle(), {0x00FFFF, 0x808080}},
      {"bitmap: its white lower-left pel", e.bitmap->handle(), {kWhite}},
  };
  // A missing colour fails with the row's name and the colour in hex, and the loop carries on, so
  // one run reports all the wrong controls.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (uint32_t c : row.colours) EXPECT_TRUE(Shows(d, row.hwnd, c)) << std::hex << c;
  }
  // Focus, a selection and an open drop-down list.
  run.controls().ClickEntryAt(e.entry->handle(), 6);
  // The click left the caret after "/home/", six characters in, so Shift+End selects "user/images"
  // and part of the text turns blue.
  d.Key(IKeyboardEvent::end, pl::desktop::kShift);
  d.WaitIdle();
  EXPECT_TRUE(Shows(d, e.entry->handle(), kSelection));
  EXPECT_TRUE(d.SavePng(std::string(TAVENO_BINARY_DIR) + "/controls_dialog_focus.png", e.entry->handle()));
  run.controls().ClickComboButton(e.combo->handle());
  // Stops here if the list did not open, since the picture taken next is meant to show it open.
  ASSERT_TRUE(run.controls().Combo(e.combo->handle())->listShowing);
  EXPECT_TRUE(d.SavePng(std::string(TAVENO_BINARY_DIR) + "/controls_dialog_open.png", run.dialog()));
  d.Key(IKeyboardEvent::esc);
  d.WaitIdle();
  // The bitmap control took the bitmap's size and shows it unscaled from its lower-left corner.
  auto bm = d.Info(e.bitmap->handle());
  EXPECT_EQ(bm->rect.cx, 48);
  EXPECT_EQ(bm->rect.cy, 48);
  // PixelAt takes desktop positions, so the control's own origin is added. A picture drawn upside
  // down would show blue here instead of white.
  EXPECT_EQ(d.PixelAt(bm->rect.x, bm->rect.y), kWhite);
  // The last column of the bottom row uses index 47 * 5 = 235, colour 0xEB0014. A scaled picture
  // would put another colour at this pel.
  EXPECT_EQ(d.PixelAt(bm->rect.x + 47, bm->rect.y), Picture().colors[47 * 5]);
}

}  // namespace
