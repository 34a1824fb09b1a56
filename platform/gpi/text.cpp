// Text: character strings at the current position, font metrics, and WinDrawText for the
// layer's own controls.
#include "platform/gpi/text.h"

#include <cstring>
#include <string>

#include "platform/base/config.h"
#include "platform/gpi/glyph_cache.h"
#include "platform/gpi/gpi_internal.h"

namespace pl::gpi {

SystemFontMetrics FontMetrics() {
  const auto& o = pl::config::Get().fontMetrics;
  if (o.active) return {o.aveCharWidth, o.maxBaselineExt, o.maxAscender, o.maxDescender, o.emHeight};
  // Fixed values close to DejaVu Sans at a 14-pel em, so layouts do not follow FreeType.
  return {7, 16, 13, 3, 14};
}

// Measures with the mono glyphs whatever the canvas format. The sum runs in 64 bits and is capped
// at INT32_MAX, so a huge length cannot wrap to a negative width.
int32_t TextWidth(const char* text, size_t length) {
  if (!text) return 0;
  int64_t w = 0;
  // The cast keeps bytes 128 to 255 positive where plain char is signed.
  for (size_t i = 0; i < length; ++i) w += GlyphCache::Get().glyph(static_cast<uint8_t>(text[i]), true)->advance;
  return static_cast<int32_t>(std::min<int64_t>(w, INT32_MAX));
}

namespace {

// Saturates before a 64-bit coordinate is narrowed to LONG, so a far-off position sticks at the
// limit instead of wrapping.
int64_t ClampToLong(int64_t v) { return std::clamp<int64_t>(v, INT32_MIN, INT32_MAX); }

struct TextStyle {
  uint32_t foreground = 0;
  bool drawForeground = true;
  bool overpaint = false;  // fill the glyph cells with background first
  uint32_t background = 0;
  bool underlineAll = false;
  long underlineAt = -1;   // one character underlined (mnemonic)
};

// Draws a string with its baseline at device y, starting at device x; returns its width.
int64_t DrawString(Canvas& canvas, int64_t x, int64_t baseline, const char* text, size_t length,
                   const TextStyle& style) {
  SystemFontMetrics m = FontMetrics();
  bool mono = canvas.format == Canvas::Format::Index || pl::config::Get().monoText;
  int64_t width = TextWidth(text, length);
  // The width is returned even when nothing can be drawn, so CharString still advances the current
  // position.
  if (!canvas.drawable()) return width;
  // The baseline lies maxDescender above the bottom of the cell: with the fixed metrics, a
  // baseline at 20 gives a cell from 17 to 33.
  int64_t cellBottom = baseline - m.maxDescender;
  if (style.overpaint) canvas.fill({x, cellBottom, x + width, cellBottom + m.maxBaselineExt}, style.background);
  // This comes after the background fill, so text with no foreground still paints its cells when
  // overpaint is set. It gets no underline either.
  if (!style.drawForeground) return width;
  int64_t pen = x;
  for (size_t i = 0; i < length; ++i) {
    auto g = GlyphCache::Get().glyph(static_cast<uint8_t>(text[i]), mono);
    canvas.glyph(pen + g->left, baseline + g->top - 1, g->coverage.data(), g->width, g->rows, style.foreground, mono);
    // One pel high and two below the baseline, matching lUnderscoreSize and lUnderscorePosition in
    // GpiQueryFontMetrics. It spans the full advance, so neighbouring underlines join.
    if (style.underlineAll || long(i) == style.underlineAt)
      canvas.fill({pen, baseline - 2, pen + g->advance, baseline - 1}, style.foreground);
    pen += g->advance;
  }
  return width;
}

LONG CharString(HPS hps, const POINTL* at, LONG lCount, PCSZ text) {
  // Null text is accepted with a count of 0; such a call draws no characters but still applies
  // `at`.
  if (lCount < 0 || (lCount > 0 && !text)) return GPI_ERROR;
  return DrawOn(hps, [&](PresSpace& ps, Canvas& canvas) {
    // The starting point becomes the current position, from which the string's width is then
    // added; with null `at` the string continues where the last one ended.
    if (at) ps.position = *at;
    TextStyle style;
    style.foreground = ResolveColor(ps, canvas, ps.color, CLR_NEUTRAL);
    style.drawForeground = ps.mix != FM_LEAVEALONE;
    style.overpaint = ps.backMix == BM_OVERPAINT;
    style.background = ResolveColor(ps, canvas, ps.backColor, CLR_BACKGROUND);
    int64_t width = DrawString(canvas, ToDeviceX(ps, ps.position.x), ToDeviceY(ps, ps.position.y), text,
                               size_t(lCount), style);
    // The width is in device units and must be converted back to page units before it is added to
    // the position.
    ps.position.x = static_cast<LONG>(ClampToLong(int64_t(ps.position.x) + FromDeviceX(ps, width)));
    return GPI_OK;
  });
}

// One line of WinDrawText's text after the '~' rule: what is shown, and which shown character
// is underlined.
struct ShownLine {
  std::string text;
  long underline = -1;
};

// With mnemonic set, "~~" shows one tilde, the first single '~' marks the character after it, and
// further single ones or one at the end are dropped. "~File ~~1" becomes "File ~1" with underline
// 0.
ShownLine Show(const char* source, size_t length, bool mnemonic) {
  ShownLine out;
  for (size_t i = 0; i < length; ++i) {
    if (mnemonic && source[i] == '~') {
      if (i + 1 < length && source[i + 1] == '~') {
        out.text += '~';
        ++i;
      } else if (i + 1 < length && out.underline < 0) {
        // The index counts shown characters, not source characters, because DrawString compares it
        // with positions in the shown text: "Save ~As" gives 5.
        out.underline = long(out.text.size());
      }
      continue;
    }
    out.text += source[i];
  }
  return out;
}

// The characters of the first line, and how many the line consumes with its line end.
void FirstLine(const char* text, size_t length, size_t& lineLength, size_t& consumed) {
  lineLength = 0;
  while (lineLength < length && text[lineLength] != '\n' && text[lineLength] != '\r') ++lineLength;
  consumed = lineLength;
  if (consumed < length) {
    ++consumed;
    // "\r\n" counts as one line end: "ab\r\ncd" has a line length of 2 and consumes 4.
    if (text[lineLength] == '\r' && consumed < length && text[consumed] == '\n') ++consumed;
  }
}

// With DT_WORDBREAK: the longest run of whole words that fits the width (at least one word),
// and the characters consumed with the blanks after it.
void BreakWords(const char* text, size_t lineLength, bool mnemonic, int64_t width, size_t& shown, size_t& consumed) {
  shown = lineLength;
  consumed = lineLength;
  size_t fitting = 0;
  // The loop includes end == lineLength, so the last word is measured although no blank follows
  // it.
  for (size_t end = 0; end <= lineLength; ++end) {
    if (end < lineLength && text[end] != ' ') continue;
    if (end == 0 || text[end - 1] == ' ') continue;  // only ends of words
    // Each prefix is measured as it will be shown, so '~' markers take up no width.
    ShownLine s = Show(text, end, mnemonic);
    if (TextWidth(s.text.data(), s.text.size()) > width) {
      if (fitting == 0) fitting = end;  // a first word wider than the box still goes
      break;
    }
    fitting = end;
  }
  // Without a break inside the line, all of it is shown. This also covers a line of blanks only,
  // where no word end is found and fitting stays 0.
  if (fitting == 0 || fitting >= lineLength) return;
  shown = fitting;
  // Blanks at the break are consumed but not shown, so the next line starts at a word: if only
  // "one two" of "one two  three" fits, shown is 7 and consumed 9.
  consumed = fitting;
  while (consumed < lineLength && text[consumed] == ' ') ++consumed;
}

}  // namespace

}  // namespace pl::gpi

using namespace pl::gpi;

LONG GpiCharString(HPS hps, LONG lCount, PCSZ pchString) { return CharString(hps, nullptr, lCount, pchString); }

LONG GpiCharStringAt(HPS hps, const POINTL* pptlPoint, LONG lCount, PCSZ pchString) {
  // Rejected here because CharString takes a null point to mean the current position.
  if (!pptlPoint) return GPI_ERROR;
  return CharString(hps, pptlPoint, lCount, pchString);
}

BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics) {
  if (lMetricsLength < 0 || (lMetricsLength > 0 && !pfmMetrics)) return FALSE;
  auto ps = PresSpaces().find(hps);
  if (!ps) return FALSE;
  SystemFontMetrics m = FontMetrics();
  // Zeroed first, so fields not set below read as 0 and the names, copied up to FACESIZE - 1, stay
  // terminated.
  FONTMETRICS f{};
  std::strncpy(f.szFamilyname, "DejaVu Sans", FACESIZE - 1);
  std::strncpy(f.szFacename, "DejaVu Sans", FACESIZE - 1);
  f.usCodePage = 850;
  f.lEmHeight = m.emHeight;
  // Adding half the divisor rounds to the nearest pel: an em of 14 gives 164 / 20 = 8.
  f.lXHeight = (m.emHeight * 11 + 10) / 20;  // DejaVu's x-height is about 0.55 em
  f.lMaxAscender = m.maxAscender;
  f.lMaxDescender = m.maxDescender;
  f.lLowerCaseAscent = m.maxAscender;
  f.lLowerCaseDescent = m.maxDescender;
  // 16 - 14 = 2 with the fixed metrics; the floor of 0 covers a configured em taller than the
  // cell.
  f.lInternalLeading = std::max(0, m.maxBaselineExt - m.emHeight);
  f.lExternalLeading = 0;
  f.lAveCharWidth = m.aveCharWidth;
  f.lMaxCharInc = m.emHeight;
  f.lEmInc = m.emHeight;
  f.lMaxBaselineExt = m.maxBaselineExt;
  f.sXDeviceRes = 96;
  f.sYDeviceRes = 96;
  f.sFirstChar = 32;
  f.sLastChar = 255;
  f.sDefaultChar = '?' - 32;
  f.sBreakChar = 0;  // the blank, relative to sFirstChar
  f.sNominalPointSize = 105;  // 14 pels at 96 per inch, in decipoints
  f.sMinimumPointSize = 105;
  f.sMaximumPointSize = 105;
  f.usWeightClass = 5;
  f.usWidthClass = 5;
  f.lUnderscoreSize = 1;
  f.lUnderscorePosition = 2;
  f.lStrikeoutSize = 1;
  f.lStrikeoutPosition = m.maxAscender / 3;
  // A short buffer receives only the leading fields; a long one is left unchanged past the end of
  // the structure.
  std::memcpy(pfmMetrics, &f, std::min<size_t>(size_t(lMetricsLength), sizeof f));
  return TRUE;
}

LONG WinDrawText(HPS hps, LONG cchText, PCSZ lpchText, RECTL* prcl, LONG clrFore, LONG clrBack, ULONG flCmd) {
  // -1 is the only negative count allowed and means zero-terminated text.
  if (!lpchText || !prcl || cchText < -1 || !IsValidColor(clrFore) || !IsValidColor(clrBack)) return 0;
  size_t length = cchText == -1 ? std::strlen(lpchText) : size_t(cchText);
  size_t lineLength = 0, consumed = 0;
  FirstLine(lpchText, length, lineLength, consumed);
  bool mnemonic = (flCmd & DT_MNEMONIC) != 0;
  // Set only inside the callback, so it stays 0 if DrawOn does not run it.
  LONG result = 0;
  DrawOn(hps, [&](PresSpace& ps, Canvas& canvas) {
    // Layout is done in device units, with y growing upward; page units return only for
    // DT_QUERYEXTENT.
    Span box{ToDeviceX(ps, prcl->xLeft), ToDeviceY(ps, prcl->yBottom), ToDeviceX(ps, prcl->xRight),
             ToDeviceY(ps, prcl->yTop)};
    size_t shownLength = lineLength;
    if (flCmd & DT_WORDBREAK) BreakWords(lpchText, lineLength, mnemonic, box.right - box.left, shownLength, consumed);
    ShownLine line = Show(lpchText, shownLength, mnemonic);
    SystemFontMetrics m = FontMetrics();
    int64_t width = TextWidth(line.text.data(), line.text.size());
    int64_t x = box.left;
    if (flCmd & DT_RIGHT) x = box.right - width;
    else if (flCmd & DT_CENTER) x = box.left + (box.right - box.left - width) / 2;
    // Top alignment is the default. For a box from 0 to 20 with the fixed metrics, the baseline is
    // 7 at the top, 3 with DT_BOTTOM and (20 - 16) / 2 + 3 = 5 with DT_VCENTER.
    int64_t baseline = box.top - m.maxAscender;
    if (flCmd & DT_BOTTOM) baseline = box.bottom + m.maxDescender;
    else if (flCmd & DT_VCENTER) baseline = box.bottom + (box.top - box.bottom - m.maxBaselineExt) / 2 + m.maxDescender;
    result = static_cast<LONG>(consumed);
    // A query replaces the caller's rectangle with the text's cell and leaves before any drawing;
    // it returns the same count as a drawing call.
    if (flCmd & DT_QUERYEXTENT) {
      int64_t bottom = baseline - m.maxDescender;
      *prcl = {static_cast<LONG>(ClampToLong(FromDeviceX(ps, x))), static_cast<LONG>(ClampToLong(FromDeviceY(ps, bottom))),
               static_cast<LONG>(ClampToLong(FromDeviceX(ps, x + width))),
               static_cast<LONG>(ClampToLong(FromDeviceY(ps, bottom + m.maxBaselineExt)))};
      return GPI_OK;
    }
    // Set before the fill and the text, so a string wider or taller than the box is cut at its
    // edges.
    canvas.restrictTo(box);
    if (flCmd & DT_ERASERECT) canvas.fill(box, ResolveColor(ps, canvas, clrBack, CLR_BACKGROUND));
    TextStyle style;
    style.foreground = ResolveColor(ps, canvas, clrFore, CLR_NEUTRAL);
    style.underlineAll = (flCmd & DT_UNDERSCORE) != 0;
    style.underlineAt = line.underline;
    DrawString(canvas, x, baseline, line.text.data(), line.text.size(), style);
    return GPI_OK;
  });
  return result;
}
