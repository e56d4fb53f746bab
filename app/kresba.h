// The picture: frame, axes, grid, axis values, the curves of the function list and the legend
// with the typeset formulas, on any drawing surface.
//
// What the drawing reads: the plot scale (`scale`), text_size, function_list, the two switches
// of the graph control window (TGraphSwitches) and the parameters. x is set for each sample
// where the sample is evaluated: in the node of x when on the drawing thread, in a variable of
// the worker's own when on a worker (curve_samples.h). What it leaves: samples_per_pixel holds
// the density of the last curve sampled (the oldest entry with a pen width above 0), x the last
// sample's value, each drawn entry its compiled program (Tvyraz::compiled), and the surface the
// pen, brush and font of the last step.
//
// Errors: a unit length of 0 raises EZeroDivide (errors.h) where the drawing divides by it (the
// axis values, the automatic density, the first sample's x); the drawing stops there and what
// is drawn stays. The application's guard shows the error. Undefined values of a function are
// no error: they end the curve's segment.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "canvas.h"

class TImage;

// ---- what the application provides ------------------------------------------------------------
// The grid and axis-value switches, read at every drawing: the check boxes c_osy ("Kreslit
// mžížkování") and c_cisla ("Hodnoty na osách") of the graph control window.
class TGraphSwitches {
 public:
  virtual ~TGraphSwitches() = default;
  virtual bool grid_on() = 0;
  virtual bool axis_values_on() = 0;
};

// Switches held as two plain flags (tests, and until the graph control window exists).
class TFixedGraphSwitches : public TGraphSwitches {
 public:
  bool grid = true;
  bool axis_values = true;
  bool grid_on() override { return grid; }
  bool axis_values_on() override { return axis_values; }
};

// The switches that the drawing reads; nil puts back the built-in ones, both ticked as the
// graph control window starts. The caller keeps ownership.
void install_graph_switches(TGraphSwitches* switches);

// The drawing area of the main window (platno). draw_graph clears it to its frame first when it
// is given this control's surface; no other surface is cleared (a printer page gets no frame).
// nil: no drawing area.
void set_drawing_area(TImage* platno);

// Called with true when a drawing starts and with false when it ends, also when it stops on an
// error: the application shows the hourglass (set_hourglass_cursor of busy_cursor.h). nil, the
// default: no cursor change.
using TCursorHook = void (*)(bool hourglass);
void install_cursor_hook(TCursorHook hook);

// ---- the drawing ----------------------------------------------------------------------------------
// One curve never takes more samples than this, whatever the unit length: the density is
// bounded so that density times width stays below it (and always fits 32 bits).
constexpr int64_t kMaxSamplesPerCurve = 4'000'000;

// Draws the whole picture into the rectangle (left, top, width, height) of the surface, with
// the view centre (centre_x, centre_y) in its middle. The redraw passes 0, 0, platno's Width,
// the centre, platno's Height and platno's surface (TImage::Canvas); printing passes 100, 100,
// the page width less 200, the centre, the page height less 200 and the printer's surface.
void draw_graph(int32_t left, int32_t top, int32_t width, double centre_x, double centre_y,
                int32_t height, TCanvas& surface);

// A black line along the image's border and white inside a 5-pixel margin, with the control's
// Width and Height. The outer rectangle uses the brush and pen width the surface has.
void clear_canvas(TImage& image);

// ---- steps of draw_graph ----------------------------------------------------------------------------
// The picture's rectangle and view centre.
struct TPictureFrame {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  double centre_x = 0.0;
  double centre_y = 0.0;

  int32_t cx() const { return left + width / 2; }  // the column of centre_x
  int32_t cy() const { return top + height / 2; }  // the x axis runs one row below
};

// Rounding to the nearest integer, ties to even, held to the 32-bit range (NaN gives the
// lowest value).
inline int32_t round_to_int(double value) {
  constexpr double kLow = std::numeric_limits<int32_t>::min();
  constexpr double kHigh = std::numeric_limits<int32_t>::max();
  // Within the 32-bit range (far below 2^51), adding and taking away 1.5 * 2^52 leaves the
  // value rounded to an integer in the current rounding mode, as nearbyint does, without the
  // library call that every sample of a curve would make.
  constexpr double kShift = 6755399441055744.0;
  if (std::fabs(value) < kHigh) return static_cast<int32_t>((value + kShift) - kShift);
  const double rounded = std::nearbyint(value);
  if (!(rounded >= kLow)) return std::numeric_limits<int32_t>::min();  // also NaN
  if (rounded > kHigh) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(rounded);
}

// The pen to (x1, y1), a line to (x2, y2).
void draw_line(TCanvas& surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Light grey lines every centimetre on both sides of both axes.
void draw_grid(const TPictureFrame& frame, TCanvas& surface);
// The centre label, ticks every centimetre and their values; x-axis values alternate below and
// above the axis.
void draw_axis_values(const TPictureFrame& frame, TCanvas& surface);
