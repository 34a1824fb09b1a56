// The system font's glyphs, rendered once by FreeType and shared by every thread. Internal to
// the graphics module.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace pl::gpi {

struct Glyph {
  int32_t advance = 0;  // pels, from the face's unhinted advance, so layouts do not drift
  int32_t left = 0;     // from the pen position to the first column
  int32_t top = 0;      // from the baseline up to the top of the first row
  int32_t width = 0, rows = 0;
  std::vector<uint8_t> coverage;  // rows top-down; 0 or 255 when rendered mono
};

class GlyphCache {
 public:
  static GlyphCache& Get();

  // The glyph of one character (ISO 8859-1), 1-bit when mono, else anti-aliased.
  std::shared_ptr<const Glyph> glyph(uint8_t character, bool mono);
  // Forgets every glyph and the face; the next use loads the configured font again.
  void reset();

 private:
  GlyphCache() = default;
  bool loadFace();  // with mutex_ held
  std::shared_ptr<const Glyph> render(uint8_t character, bool mono);

  std::mutex mutex_;
  void* library_ = nullptr;  // FT_Library
  void* face_ = nullptr;     // FT_Face
  bool tried_ = false;
  std::array<std::shared_ptr<const Glyph>, 512> glyphs_;  // 256 characters, mono and smooth
};

}  // namespace pl::gpi
