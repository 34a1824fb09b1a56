// Filling runs and rectangles of pels at memory speed. A plain loop of 32-bit stores writes one
// pel a cycle; library copies write a vector register's width, so a span is seeded with a few
// pels and then doubled by copying what is already there, and every further row of a rectangle
// is a copy of its first.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pl {

// Below this many pels a row is stored pel by pel: a library call costs more than it saves.
inline constexpr size_t kPelSeed = 16;

// Sets n pels from p on to v.
template <typename Pel>
inline void FillPels(Pel* p, size_t n, Pel v) {
  constexpr size_t kSeed = kPelSeed;
  const size_t seeded = std::min(n, kSeed);
  for (size_t i = 0; i < seeded; ++i) p[i] = v;
  for (size_t done = seeded; done < n;) {
    const size_t chunk = std::min(done, n - done);
    std::memcpy(p + done, p, chunk * sizeof(Pel));
    done += chunk;
  }
}

// Sets a rectangle of width pels by rows pels to v; row r starts at first + r * stride (a stride
// in pels, positive or negative, at least width in size).
template <typename Pel>
inline void FillPelRows(Pel* first, ptrdiff_t stride, size_t width, size_t rows, Pel v) {
  if (width == 0 || rows == 0) return;
  if (width < kPelSeed) {
    for (size_t r = 0; r < rows; ++r) std::fill_n(first + ptrdiff_t(r) * stride, width, v);
    return;
  }
  FillPels(first, width, v);
  for (size_t r = 1; r < rows; ++r) std::memcpy(first + ptrdiff_t(r) * stride, first, width * sizeof(Pel));
}

}  // namespace pl
