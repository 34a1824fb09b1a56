/*
 * Turns characters into coverage bitmaps with FreeType and keeps each result for later calls. A
 * request takes the mutex, looks in its slot and renders only if that is empty; the first
 * rendering also loads the face. The mutex covers the slots and the FreeType objects alike.
 * Without a usable font, callers get blank glyphs that still advance, so text keeps its layout.
 */
#include "platform/gpi/glyph_cache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/base/config.h"
#include "platform/diag/log.h"

namespace pl::gpi {

namespace {

constexpr int kEmPels = 14;      // the system font's em
constexpr int kFallbackAdvance = 7;  // without a face: the average character width

}  // namespace

GlyphCache& GlyphCache::Get() {
  // Never deleted, so threads still drawing while the process exits do not meet a destroyed cache.
  static auto* cache = new GlyphCache;
  return *cache;
}

bool GlyphCache::loadFace() {
  if (face_) return true;
  if (tried_) return false;
  // Set before the attempt, so a failure is logged once and not retried until reset().
  tried_ = true;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    pl::log::Write("text: FreeType does not start; text is not drawn\n");
    return false;
  }
  FT_Face face = nullptr;
  const std::string& path = pl::config::Get().fontPath;
  if (FT_New_Face(library, path.c_str(), 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, kEmPels) != 0) {
    pl::log::Write("text: cannot load the font \"%s\"; text is not drawn\n", path.c_str());
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return false;
  }
  library_ = library;
  face_ = face;
  return true;
}

std::shared_ptr<const Glyph> GlyphCache::render(uint8_t character, bool mono) {
  auto g = std::make_shared<Glyph>();
  g->advance = kFallbackAdvance;
  if (!loadFace()) return g;
  FT_Face face = static_cast<FT_Face>(face_);
  FT_UInt index = FT_Get_Char_Index(face, character);  // ISO 8859-1 is the first 256 of Unicode
  FT_Int32 flags = mono ? (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) : FT_LOAD_TARGET_LIGHT;
  if (FT_Load_Glyph(face, index, flags) != 0) return g;
  FT_GlyphSlot slot = face->glyph;
  // The advance is in 16.16 fixed point; adding one half rounds it to the nearest pel, so 7.5
  // gives 8.
  g->advance = static_cast<int32_t>((slot->linearHoriAdvance + 0x8000) >> 16);
  if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_LIGHT) != 0) return g;
  const FT_Bitmap& b = slot->bitmap;
  g->left = slot->bitmap_left;
  g->top = slot->bitmap_top;
  g->width = static_cast<int32_t>(b.width);
  g->rows = static_cast<int32_t>(b.rows);
  g->coverage.assign(size_t(g->width) * size_t(g->rows), 0);
  for (int32_t r = 0; r < g->rows; ++r) {
    // pitch is signed and may exceed the row's width in bytes.
    const unsigned char* row = b.buffer + ptrdiff_t(r) * b.pitch;
    for (int32_t x = 0; x < g->width; ++x) {
      // Mono rows hold eight pels a byte, leftmost in the highest bit: x = 10 is bit 5 of row[1].
      uint8_t v = b.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : row[x];
      g->coverage[size_t(r) * size_t(g->width) + size_t(x)] = v;
    }
  }
  return g;
}

std::shared_ptr<const Glyph> GlyphCache::glyph(uint8_t character, bool mono) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Two slots a character: 65 uses 130 for smooth and 131 for mono.
  auto& slot = glyphs_[size_t(character) * 2 + (mono ? 1 : 0)];
  if (!slot) slot = render(character, mono);
  return slot;
}

void GlyphCache::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Glyphs already handed out survive, as they own their coverage.
  for (auto& g : glyphs_) g.reset();
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
  face_ = nullptr;
  library_ = nullptr;
  tried_ = false;
}

void ResetFont() { GlyphCache::Get().reset(); }

}  // namespace pl::gpi
