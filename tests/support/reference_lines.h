// The thin line of the picture surface written the plain way, as the reference for its fast
// paths: step t of n (the line's length along its major axis) sets the pixel whose minor
// coordinate is t * m / n rounded half up (m the length along the minor axis), the end pixel
// left out, every step tested against the image. It visits every step, so keep the lines of
// the tests within some thousands of pixels.
#pragma once

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "canvas.h"

inline void reference_thin_line(QImage& image, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                                TColor colour) {
  const uint32_t pixel = 0xFF000000u | ((colour & 0xFFu) << 16) | (colour & 0xFF00u) |
                         ((colour >> 16) & 0xFFu);
  const int64_t dx = x1 - x0, dy = y1 - y0;
  const int64_t n = std::max(std::abs(dx), std::abs(dy));
  const bool x_major = std::abs(dx) >= std::abs(dy);
  const int64_t m = x_major ? std::abs(dy) : std::abs(dx);
  const int64_t major_step = (x_major ? dx : dy) < 0 ? -1 : 1;
  const int64_t minor_step = (x_major ? dy : dx) < 0 ? -1 : 1;
  for (int64_t t = 0; t < n; ++t) {
    const int64_t major = (x_major ? x0 : y0) + t * major_step;
    const int64_t minor = (x_major ? y0 : x0) + minor_step * ((2 * t * m + n) / (2 * n));
    const int64_t x = x_major ? major : minor;
    const int64_t y = x_major ? minor : major;
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) continue;
    reinterpret_cast<uint32_t*>(image.scanLine(static_cast<int>(y)))[x] = pixel;
  }
}
