#include "kresba.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>
#include <optional>
#include <string>

#include "curve_samples.h"
#include "errors.h"
#include "eval_program.h"
#include "math_stuff.h"
#include "numbers.h"
#include "objekty.h"
#include "timage.h"
#include "vystup.h"
#include "zasfce.h"

namespace {

constexpr TColor kGridGrey = 0xBBBBBB;  // red, green and blue 187

TFixedGraphSwitches default_switches;
TGraphSwitches* current_switches = &default_switches;
TImage* platno = nullptr;
TCursorHook cursor_hook = nullptr;

// The hourglass for as long as a drawing runs, however it ends.
class Hourglass {
 public:
  Hourglass() { set(true); }
  ~Hourglass() { set(false); }
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;

 private:
  static void set(bool on) {
    if (cursor_hook != nullptr) cursor_hook(on);
  }
};

// ---- curves ---------------------------------------------------------------------------------------
// The largest density whose sample count for this width stays within the bound.
int64_t density_bound(int32_t width) {
  return std::max<int64_t>(1, kMaxSamplesPerCurve / std::max<int64_t>(width, 1));
}

// The entry's detail level, or about 100 samples per coordinate unit (at least 1) when it is
// automatic; bounded either way. A negative unit length gives a negative density: no samples.
int32_t curve_density(const Tvyraz& entry, double k, int32_t width) {
  const int64_t bound = density_bound(width);
  if (entry.detail > 0) return static_cast<int32_t>(std::min<int64_t>(entry.detail, bound));
  const double automatic = std::nearbyint(FloatDivide(100.0, k));
  if (automatic == 0.0) return 1;
  return static_cast<int32_t>(std::clamp(automatic, -static_cast<double>(bound),
                                         static_cast<double>(bound)));
}

// The LineTo calls of a curve, handed to the surface in runs: the surface sees the same calls
// in the same order, and can draw a run in one go.
class TLineRun {
 public:
  explicit TLineRun(TCanvas& surface) : surface_(surface) {}
  // A fault that ends the drawing leaves the lines before it drawn.
  ~TLineRun() {
    try {
      Flush();
    } catch (...) {  // a second fault while the first one ends the drawing
    }
  }
  TLineRun(const TLineRun&) = delete;
  TLineRun& operator=(const TLineRun&) = delete;

  void LineTo(int32_t x, int32_t y) {
    if (count_ == points_.size()) Flush();
    points_[count_++] = TCanvasPoint{x, y};
  }
  // Draws the lines collected so far; before any other call on the surface.
  void Flush() {
    if (count_ == 0) return;
    const std::size_t count = count_;
    count_ = 0;
    surface_.PolylineTo(points_.data(), count);
  }

 private:
  TCanvas& surface_;
  std::array<TCanvasPoint, 512> points_;
  std::size_t count_ = 0;
};

// The drawing of a curve from its samples in order: the points inside the plotting range
// joined, a ring at the first point of every segment and at the last one of every segment that
// breaks off before the last sample.
class TCurveTrace {
 public:
  TCurveTrace(const TPictureFrame& frame, int32_t s, double k, TCanvas& surface)
      : surface_(surface),
        lines_(surface),
        frame_(frame),
        s_(s),
        k_(k),
        range_((frame.height - frame.top) / k),
        zero_row_(frame.top + (frame.height - frame.height / 2)) {}

  void sample(int64_t i, double y, bool defined) {
    const double y_prev = y_;
    y_ = y;
    const int32_t column = frame_.left + static_cast<int32_t>(i / s_);
    const bool inside = defined && std::fabs(y - frame_.centre_y) < range_;
    if (inside) {
      const int32_t r = row(y);
      if (segment_open_) {
        lines_.LineTo(column, r);
      } else {
        lines_.Flush();
        surface_.Ellipse(column - 2, r - 2, column + 2, r + 2);
        surface_.MoveTo(column, r);
        segment_open_ = true;
      }
    } else if (segment_open_) {
      lines_.Flush();
      const int32_t r = row(y_prev);
      surface_.Ellipse(column - 2, r - 2, column + 2, r + 2);
      segment_open_ = false;
    }
  }

  void finish() { lines_.Flush(); }

 private:
  int32_t row(double v) const { return zero_row_ - round_to_int((v - frame_.centre_y) * k_); }

  TCanvas& surface_;
  TLineRun lines_;
  const TPictureFrame& frame_;
  const int32_t s_;
  const double k_;
  const double range_;
  const int32_t zero_row_;
  bool segment_open_ = false;
  double y_ = 0.0;  // the last sample's value
};

// One sample after another on this thread, x set in its node before each.
void trace_serially(TEvalProgram& program, Tprvek& x, const TSampleSpacing& spacing,
                    int64_t sample_count, TCurveTrace& trace) {
  for (int64_t i = 1; i <= sample_count; ++i) {
    x.value = spacing.x_of(i);
    bool defined = true;
    const double y = program.evaluate(defined);
    trace.sample(i, y, defined);
  }
}

// The samples evaluated on the workers, drawn here in the same order. x is left as the serial
// road leaves it: the last sample's, or the one being drawn when the drawing fails. Without
// memory for the workers' blocks and copies, the samples are taken serially.
void trace_in_parallel(TEvalProgram& program, Tprvek& x, const TSampleSpacing& spacing,
                       int64_t sample_count, TCurveTrace& trace) {
  std::optional<TParallelSamples> samples;
  try {
    samples.emplace(program, &x.value, spacing, sample_count);
  } catch (const std::bad_alloc&) {
    trace_serially(program, x, spacing, sample_count, trace);
    return;
  }
  TSampleBlock block;
  int64_t i = 0;
  try {
    while (samples->next(block)) {
      for (int64_t k = 0; k < block.count; ++k) {
        i = block.first + k;
        trace.sample(i, block.y[k], block.defined[k] != 0);
      }
    }
  } catch (...) {
    if (i > 0) x.value = spacing.x_of(i);
    throw;
  }
  x.value = spacing.x_of(sample_count);
}

// Samples the entry's tree across the picture and traces the curve.
void draw_curve(Tvyraz& entry, const TPictureFrame& frame, TCanvas& surface) {
  const double k = scale.px_per_unit;
  surface.SetPenColor(entry.color);
  surface.SetPenWidth(entry.pen_width);
  const int32_t s = curve_density(entry, k, frame.width);
  samples_per_pixel = s;  // the evaluator's zero tolerance depends on it
  if (entry.tree == nullptr || entry.tree->node == nullptr) return;
  Tprvek& x = *x_node->node;

  const int64_t sample_count = std::min<int64_t>(int64_t{s} * frame.width, kMaxSamplesPerCurve);
  if (sample_count <= 0) return;
  const int64_t centre_sample = int64_t{s} * (frame.width / 2);
  // A unit length of 0 stops the drawing at the first sample's x.
  const double samples_per_unit = s * k;
  if (samples_per_unit == 0.0) throw EZeroDivide();
  const TSampleSpacing spacing{centre_sample, samples_per_unit, frame.centre_x};
  // Each distinct subtree once per sample, as evaluate gives it; kept until the tree changes.
  TEvalProgram& program = entry.compiled.of(entry.tree);

  TCurveTrace trace(frame, s, k, surface);
  if (sample_in_parallel(program, sample_count)) {
    trace_in_parallel(program, x, spacing, sample_count, trace);
  } else {
    trace_serially(program, x, spacing, sample_count, trace);
  }
  trace.finish();
}

// ---- legend ---------------------------------------------------------------------------------------
// One box: the colour swatch, the name and " = ", and the typeset formula. Returns the top of
// the next box.
int32_t draw_legend_box(const Tvyraz& entry, int32_t left, int32_t box_top, TCanvas& surface) {
  const int32_t ts = text_size;
  TTypesetFormula formula(entry.tree, surface);
  const int32_t w = formula.Size().formula_width;
  const int32_t h = formula.Size().formula_height;
  surface.SetBrushColor(clWhite);
  const std::string label = entry.name + " = ";
  const int32_t tw = surface.TextWidth(label);
  surface.Rectangle(left + 10, box_top, left + 40 + tw + w, box_top + h + 10);
  surface.SetBrushColor(entry.color);
  surface.Rectangle(left + 10, box_top, left + 25, box_top + h + 10);
  surface.SetBrushColor(clWhite);
  surface.TextOut(left + 30, box_top + 4 + h / 2 - ts / 2, label);
  formula.Render(left + 30 + tw, box_top + 4);
  return box_top + h + ts;
}

void draw_legend(const TPictureFrame& frame, TCanvas& surface) {
  surface.SetFontHeight(-text_size);
  surface.SetPenWidth(2);
  surface.SetPenColor(clBlack);
  surface.SetFontName("Arial");
  int32_t box_top = frame.top + 10;
  for (Tvyraz* entry = function_list->head->next; entry != function_list->head;
       entry = entry->next) {
    if (entry->draw_formula) box_top = draw_legend_box(*entry, frame.left, box_top, surface);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
void install_graph_switches(TGraphSwitches* switches) {
  current_switches = switches != nullptr ? switches : &default_switches;
}

void set_drawing_area(TImage* image) { platno = image; }

void install_cursor_hook(TCursorHook hook) { cursor_hook = hook; }

void draw_line(TCanvas& surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  surface.MoveTo(x1, y1);
  surface.LineTo(x2, y2);
}

void clear_canvas(TImage& image) {
  const int32_t w = image.Width();
  const int32_t h = image.Height();
  TCanvas& surface = image.Canvas();
  surface.SetPenColor(clBlack);
  surface.Rectangle(0, 0, w, h);
  surface.SetBrushColor(clWhite);
  surface.SetPenColor(clWhite);
  surface.Rectangle(5, 5, w - 5, h - 5);
}

// The first pair of lines is always drawn; each further pair while its distance from the axis
// is below half the picture. The distance is accumulated, not multiplied.
void draw_grid(const TPictureFrame& frame, TCanvas& surface) {
  const double p = scale.px_per_cm;
  const int32_t cx = frame.cx();
  const int32_t cy = frame.cy();
  const int32_t right = frame.left + frame.width;
  const int32_t bottom = frame.top + frame.height;
  surface.SetPenColor(kGridGrey);
  double d = p;
  do {
    const int32_t offset = round_to_int(d);
    draw_line(surface, frame.left, cy + offset, right, cy + offset);
    draw_line(surface, frame.left, cy - offset, right, cy - offset);
    d += p;
  } while (frame.height / 2 > d);
  d = p;
  do {
    const int32_t offset = round_to_int(d);
    draw_line(surface, cx + offset, frame.top, cx + offset, bottom);
    draw_line(surface, cx - offset, frame.top, cx - offset, bottom);
    d += p;
  } while (frame.width / 2 > d);
}

void draw_axis_values(const TPictureFrame& frame, TCanvas& surface) {
  const double p = scale.px_per_cm;
  const int32_t ts = text_size;
  const int32_t cx = frame.cx();
  const int32_t cy = frame.cy();
  surface.SetPenWidth(1);
  surface.SetPenColor(clBlack);

  const int32_t label_top = cy - ts / 2 - 3;
  const std::string centre_left = "[" + FloatToStr(frame.centre_x) + " ";
  surface.TextOut(cx - surface.TextWidth(centre_left), label_top, centre_left);
  surface.TextOut(cx + surface.TextWidth(" "), label_top, " " + FloatToStr(frame.centre_y) + "]");

  const double u = FloatDivide(1.0, scale.unit_cm);  // coordinate units per centimetre

  double d = p;
  int32_t n = 1;
  do {
    const int32_t offset = round_to_int(d);
    draw_line(surface, cx - 2, cy + offset, cx + 2, cy + offset);
    draw_line(surface, cx - 2, cy - offset, cx + 2, cy - offset);
    surface.TextOut(cx + 5, cy + offset - ts / 2, FloatToStr(frame.centre_y - u * n));
    surface.TextOut(cx + 5, cy - offset - ts / 2, FloatToStr(frame.centre_y + u * n));
    ++n;
    d += p;
  } while (frame.height / 2 > d);

  d = p;
  n = 1;
  do {
    const int32_t offset = round_to_int(d);
    draw_line(surface, cx + offset, cy + 2, cx + offset, cy - 2);
    draw_line(surface, cx - offset, cy + 2, cx - offset, cy - 2);
    const int32_t top = n % 2 == 1 ? cy + 5 : cy - ts / 2 - 3;  // below, above, below, ...
    surface.TextOut(cx + offset, top, FloatToStr(frame.centre_x + u * n));
    surface.TextOut(cx - offset, top, FloatToStr(frame.centre_x - u * n));
    ++n;
    d += p;
  } while (frame.width / 2 > d);
}

void draw_graph(int32_t left, int32_t top, int32_t width, double centre_x, double centre_y,
                int32_t height, TCanvas& surface) {
  const Hourglass hourglass;
  if (platno != nullptr && &platno->Canvas() == &surface) clear_canvas(*platno);

  const TPictureFrame frame{left, top, width, height, centre_x, centre_y};
  const int32_t cx = frame.cx();
  const int32_t cy = frame.cy();
  surface.SetFontHeight(-(text_size / 2));
  surface.SetBrushStyle(TBrushStyle::bsClear);
  surface.SetPenWidth(1);
  surface.SetPenColor(clBlack);

  draw_line(surface, left, cy + 1, left + width, cy + 1);  // one row below the centre row
  draw_line(surface, cx, top, cx, top + height);

  if (current_switches->grid_on()) draw_grid(frame, surface);
  if (current_switches->axis_values_on()) draw_axis_values(frame, surface);

  if (function_list == nullptr || function_list->count <= 0) return;
  // Newest first, so that older curves are drawn over newer ones.
  for (Tvyraz* entry = function_list->head->prev; entry != function_list->head;
       entry = entry->prev) {
    if (entry->pen_width > 0) draw_curve(*entry, frame, surface);
  }
  draw_legend(frame, surface);
}
