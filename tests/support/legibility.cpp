/*
 * Judges whether a dialog's texts can be read by counting pixels, not by recognising letters. The
 * driver's window list gives the dialog's controls; those that show text become boxes with an
 * expected character count and a contrast threshold, and the boxes are then measured against a
 * picture of the desktop. That picture comes from the driver or from a PNG file, whose rows are
 * turned over so that both share the bottom-up coordinates of the control rectangles. A separate
 * check compares the controls' rectangles with the frame's inner area and needs no pixels.
 */
#include "support/legibility.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "platform/controls/pmcontrols.h"
#include "platform/desktop/chrome.h"
#include "platform/testdrv/controls_access.h"
#include "platform/win/pmwin.h"

namespace test {

namespace {

constexpr int32_t kCharWidth = 7;        // the system font's average character width
constexpr int32_t kRowHeight = 16;       // ... and its line height
constexpr int32_t kButtonEdge = 5;       // default frame, bevel and focus mark of a push button
constexpr int32_t kFieldEdge = 3;        // the sunken edge of entry fields and lists
constexpr int32_t kListScrollBar = 22;   // a list's scroll bar at its right, with its gap
constexpr int32_t kChoiceTextX = 18;     // where a check box's or radio button's text begins
constexpr double kEnabledContrast = 3.0;
constexpr double kDisabledContrast = 2.0;  // greyed text is meant to be dimmer, not invisible

// Spaces and line breaks leave no pels and '~' marks a mnemonic, so counting them would demand ink
// that cannot be there: "~Save as" counts 6.
size_t Visible(const std::string& text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return c != ' ' && c != '~' && c != '\n'; }));
}

// A rectangle smaller than its two edges together gets size 0, not a negative one: 8 wide inset by
// 5 becomes 0 wide.
pl::Rect Inset(const pl::Rect& r, int32_t by) { return {r.x + by, r.y + by, std::max(0, r.cx - 2 * by), std::max(0, r.cy - 2 * by)}; }

// The characters of a text that fit a width, at the average character width.
size_t FittingCharacters(const std::string& text, int32_t width) {
  // Only the part of a text that fits can be asked to show: 20 visible characters in a width of
  // 100 count as 100 / 7 = 14.
  return std::min(Visible(text), static_cast<size_t>(std::max(0, width / kCharWidth)));
}

// Relative luminance as WCAG defines it: each sRGB channel is made linear before it is weighted.
// The weights add up to 1, so the result runs from 0 for black to 1 for white.
double Luminance(uint32_t rgb) {
  auto channel = [](uint32_t v) {
    double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel((rgb >> 16) & 0xFF) + 0.7152 * channel((rgb >> 8) & 0xFF) + 0.0722 * channel(rgb & 0xFF);
}

// The box of a control's text, by its kind; nothing for controls that show no text.
std::optional<TextBox> BoxOf(const pl::testdrv::Driver& driver, const pl::testdrv::WindowInfo& w) {
  pl::testdrv::ControlsAccess controls(const_cast<pl::testdrv::Driver&>(driver));
  TextBox box;
  box.minContrast = w.enabled ? kEnabledContrast : kDisabledContrast;
  std::string text = w.text;
  if (w.className == WC_STATIC) {
    // Bitmaps and filled rectangles carry no text to read.
    if (text.empty() || text[0] == '#') return std::nullopt;
    box.rect = w.rect;
  } else if (w.className == WC_BUTTON) {
    auto b = controls.Button(w.hwnd);
    if (!b || text.empty()) return std::nullopt;
    if (b->kind == BS_PUSHBUTTON) {
      box.rect = Inset(w.rect, kButtonEdge);
    } else {
      // The box starts after the check or radio mark, so that the mark's own pels are not taken
      // for text. It is centred in the control's height: a control 20 high gives a box that starts
      // 3 above its bottom and is 14 high.
      const int32_t width = std::min(w.rect.cx - kChoiceTextX, pl::chrome::TextWidth(text, true));
      box.rect = {w.rect.x + kChoiceTextX, w.rect.y + (w.rect.cy - kRowHeight) / 2 + 1, std::max(0, width), kRowHeight - 2};
    }
  } else if (w.className == WC_ENTRYFIELD) {
    auto e = controls.Entry(w.hwnd);
    if (!e || e->text.empty()) return std::nullopt;
    // A scrolled field shows its text from firstVisible on. The minimum keeps substr from throwing
    // when that index lies past the end.
    text = e->text.substr(std::min(e->firstVisible, e->text.size()));
    box.rect = Inset(w.rect, kFieldEdge);
  } else if (w.className == WC_LISTBOX) {
    auto l = controls.List(w.hwnd);
    if (!l || l->items.empty()) return std::nullopt;
    box.rect = Inset(w.rect, kFieldEdge);
    box.rect.cx = std::max(0, box.rect.cx - kListScrollBar);
    text.clear();
    // At least one row is read even if visibleRows is 0, and the end stays within the items: top 3
    // with 5 visible rows and 6 items reads rows 3 to 5.
    const LONG end = std::min<LONG>(static_cast<LONG>(l->items.size()), l->top + std::max<LONG>(1, l->visibleRows));
    for (LONG i = std::max<LONG>(0, l->top); i < end; ++i) {
      box.characters += FittingCharacters(l->items[size_t(i)], box.rect.cx);
      text += (text.empty() ? "" : ", ") + l->items[size_t(i)];
    }
    box.what = "list " + std::to_string(w.id) + " (" + text + ")";
    return box;
  } else {
    return std::nullopt;
  }
  box.characters = FittingCharacters(text, box.rect.cx);
  if (box.characters == 0 || box.rect.empty()) return std::nullopt;
  box.what = "control " + std::to_string(w.id) + " \"" + text + "\"";
  return box;
}

std::vector<pl::testdrv::WindowInfo> ControlsOf(const pl::testdrv::Driver& driver, HWND dialog) {
  std::vector<pl::testdrv::WindowInfo> out;
  for (HWND h : driver.Windows()) {
    auto w = driver.Info(h);
    // Frame controls (system menu, title bar, buttons, menu bar) are the frame's own.
    const bool frameControl = w && w->id >= FID_SYSMENU && w->id <= FID_CLIENT;
    // Only direct children of the dialog pass; hidden ones are left out because they have no pels
    // to judge.
    if (w && w->parent == dialog && w->visible && !frameControl) out.push_back(*w);
  }
  return out;
}

}  // namespace

DesktopPicture PictureOf(const pl::testdrv::Driver& driver) {
  DesktopPicture p;
  p.width = driver.options().width;
  p.height = driver.options().height;
  p.pels = driver.DesktopPixels();
  return p;
}

DesktopPicture PictureFromPng(const std::string& path) {
  DesktopPicture p;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return p;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<unsigned char> rgb;
  // libpng reports an error by jumping back to this point, so the reader and the file are released
  // here and the caller gets an empty picture.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return {};
  }
  png_init_io(png, f);
  png_read_info(png, info);
  // Transformations must be requested before png_read_update_info, which applies them to the row
  // layout that png_read_image then delivers.
  png_set_strip_alpha(png);
  png_set_expand(png);
  png_read_update_info(png, info);
  const auto width = static_cast<int32_t>(png_get_image_width(png, info));
  const auto height = static_cast<int32_t>(png_get_image_height(png, info));
  rgb.resize(size_t(width) * size_t(height) * 3);
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) rows[size_t(y)] = rgb.data() + size_t(y) * size_t(width) * 3;
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  p.width = width;
  p.height = height;
  p.pels.resize(size_t(width) * size_t(height));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      // PNG rows run from the top and desktop rows from the bottom: with a height of 600, picture
      // row 0 is taken from file row 599.
      const unsigned char* s = rgb.data() + (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 3;
      p.pels[size_t(y) * size_t(width) + size_t(x)] = (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
    }
  return p;
}

std::vector<TextBox> TextBoxesOf(const pl::testdrv::Driver& driver, HWND dialog) {
  std::vector<TextBox> out;
  for (const auto& w : ControlsOf(driver, dialog))
    if (auto box = BoxOf(driver, w)) out.push_back(*box);
  return out;
}

double Contrast(uint32_t a, uint32_t b) {
  double la = Luminance(a), lb = Luminance(b);
  if (la < lb) std::swap(la, lb);
  return (la + 0.05) / (lb + 0.05);
}

std::vector<std::string> UnreadableTexts(const DesktopPicture& picture, const std::vector<TextBox>& boxes) {
  std::vector<std::string> out;
  for (const TextBox& box : boxes) {
    // DesktopPicture::at checks no bounds, so the box is clipped to the picture first. A box
    // wholly outside leaves no counts and is reported, as is every box when the picture is empty.
    const pl::Rect r = pl::Intersect(box.rect, {0, 0, picture.width, picture.height});
    std::unordered_map<uint32_t, int> counts;
    for (int32_t y = r.y; y < r.top(); ++y)
      for (int32_t x = r.x; x < r.right(); ++x) ++counts[picture.at(x, y)];
    if (counts.empty()) {
      out.push_back(box.what + ": not on the screen");
      continue;
    }
    const uint32_t background =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })->first;
    // Each colour is compared with the background by itself, so the faint edge pels of smoothed
    // letters add nothing unless they reach the box's contrast too.
    size_t ink = 0;
    for (const auto& [colour, n] : counts)
      if (Contrast(colour, background) >= box.minContrast) ink += size_t(n);
    // A box of 10 characters needs 20 such pels; 19 make it a failure.
    if (ink < 2 * box.characters) {
      char line[160];
      std::snprintf(line, sizeof line, ": %zu pels stand out from its background %06X for %zu characters", ink,
                    background, box.characters);
      out.push_back(box.what + line);
    }
  }
  return out;
}

std::vector<std::string> TextsOverFrame(const pl::testdrv::Driver& driver, HWND dialog) {
  auto frame = driver.Info(dialog);
  if (!frame) return {"the dialog is gone"};
  // Without a visible title bar the whole frame rectangle counts as inside.
  pl::Rect inside = frame->rect;
  int32_t border = 0;
  for (HWND h : driver.Windows()) {
    auto w = driver.Info(h);
    if (w && w->parent == dialog && w->id == FID_TITLEBAR && w->visible) {
      // The border's thickness is read from the gap above the title bar. For a frame at (100, 100)
      // of 300 x 200 with a title bar from y 276 to 296, the border is 4 and the inside is (104,
      // 104), 292 x 172, ending where the title bar begins.
      border = frame->rect.top() - w->rect.top();  // the title bar starts right of the system menu
      inside = {frame->rect.x + border, frame->rect.y + border, frame->rect.cx - 2 * border, w->rect.y - frame->rect.y - border};
    }
  }
  std::vector<std::string> out;
  for (const auto& w : ControlsOf(driver, dialog)) {
    // The intersection equals the control's rectangle only when the control lies wholly inside.
    if (pl::Intersect(w.rect, inside) == w.rect) continue;
    char line[200];
    std::snprintf(line, sizeof line, "control %lu \"%s\" at (%d, %d) %d x %d reaches outside (%d, %d) %d x %d",
                  static_cast<unsigned long>(w.id), w.text.c_str(), w.rect.x, w.rect.y, w.rect.cx, w.rect.cy, inside.x,
                  inside.y, inside.cx, inside.cy);
    out.push_back(line);
  }
  return out;
}

// The boxes come from the driver even when a screenshot is given, so the screenshot must show the
// same desktop with the dialog in the same place. The failures are non-fatal, so one call reports
// every problem it finds.
void ExpectLegible(const pl::testdrv::Driver& driver, HWND dialog, const DesktopPicture* picture) {
  const std::string title = driver.Text(dialog);
  SCOPED_TRACE("dialog \"" + title + "\"");
  const DesktopPicture own = picture ? DesktopPicture{} : PictureOf(driver);
  const auto boxes = TextBoxesOf(driver, dialog);
  // With no boxes the pixel check would pass without having looked at anything.
  EXPECT_FALSE(boxes.empty()) << "the dialog shows no texts";
  for (const std::string& problem : UnreadableTexts(picture ? *picture : own, boxes)) ADD_FAILURE() << "unreadable: " << problem;
  for (const std::string& problem : TextsOverFrame(driver, dialog)) ADD_FAILURE() << "over the frame: " << problem;
}

}  // namespace test
