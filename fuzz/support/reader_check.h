// The check the reader fuzz targets share: a reader that recognises the file must report sound
// sizes (and, where asked, a first pixel inside the file); its copy into a pixel buffer of exactly the size its
// answers give must stay within the buffer and return one of the reader's codes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats/teleres.h"
#include "shell/services/taveno.h"

namespace fuzz {

// Copies beyond this many bytes are skipped, so that a run is not spent clearing buffers.
inline constexpr int64_t kLargestCopy = 4 << 20;

// `pixelsWithin`: the file size the first pixel must lie before, or -1 where a file may end at
// its label (a file cut short loads the rows it has).
inline void CheckReader(TelescopeResolutionEnhancer& reader, const std::string& imagePath, int64_t pixelsWithin,
                        bool invert, bool halfRows) {
  FILE* image = std::fopen(imagePath.c_str(), "rb");
  if (!image) std::abort();
  std::vector<char> label(LABEL_BUFFER_SIZE, '\0');
  LONG recordBytes = -1, rows = -1;
  if (reader.ObjectIdentified(image, label.data(), &recordBytes, &rows)) {
    if (label[LABEL_BUFFER_SIZE - 1] != '\0' || std::strlen(label.data()) % LABEL_RECORD_LENGTH != 0) std::abort();
    const int64_t rowBytes = reader.RowBytesOf();
    if (recordBytes <= 0 || rows <= 0 || recordBytes % 4 || rows % 4 || rowBytes <= 0 || rowBytes > recordBytes ||
        int64_t{rows} * rowBytes > TelescopeResolutionEnhancer::kLargestPixelBlock ||
        (pixelsWithin >= 0 && reader.FirstPixelOffsetOf() >= pixelsWithin))
      std::abort();
    const int64_t capacity = (halfRows ? rows / 2 : rows) * rowBytes;
    if (capacity <= kLargestCopy) {
      std::vector<char> pixels(static_cast<size_t>(capacity));  // exact: one byte past faults
      LONG count = static_cast<LONG>(capacity);
      const LONG rc = reader.RetrieveImage(pixels.data(), &count, invert);
      if (rc != RC_SUCCESS && rc != RC_FILE_IO_ERROR && rc != RC_NO_MEMORY) std::abort();
      if (count < 0 || count > capacity) std::abort();
    }
  }
  std::fclose(image);
}

}  // namespace fuzz
