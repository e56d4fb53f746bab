/*
 * Defines the packed colours that TCanvas takes for pen and brush.
 */
#pragma once

#include <cstdint>

using TColor = uint32_t;  // 0x00BBGGRR

constexpr TColor clBlack = 0x000000;
// Red is the low byte; 0xFF0000 would be blue.
constexpr TColor clRed = 0x0000FF;
constexpr TColor clWhite = 0xFFFFFF;
