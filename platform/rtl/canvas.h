// The drawing surface that the typesetting and the graph drawing draw on. No toolkit here:
// implementations draw on an image, on a printer page, or record the calls for tests.
//
// Semantics every implementation keeps:
// - setting a brush colour makes a clear brush solid; a clear brush fills nothing and writes
//   text on a transparent background;
// - MoveTo sets the pen position; LineTo draws from the pen position to the point, leaving out
//   the end pixel, and moves the pen there; PolylineTo is LineTo to each point in turn;
// - Rectangle(x1, y1, x2, y2) and Ellipse(x1, y1, x2, y2) cover the columns x1 to x2 - 1 and the
//   rows y1 to y2 - 1 (the right and bottom bounds are left out), are outlined with the pen and
//   filled with the brush unless it is clear;
// - TextOut writes with the text's top-left corner at the point, on a background of the brush
//   colour (the text's cell: TextWidth by TextHeight) unless the brush is clear;
// - a negative font height is the character height in pixels (the em height, without the
//   internal leading); a positive one is the height of the whole cell;
// - the font colour is never set: text is black.
// Coordinates are device pixels of the surface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "colors.h"

enum class TBrushStyle { bsSolid, bsClear };

struct TCanvasPoint {
  int32_t x = 0;
  int32_t y = 0;
};

class TCanvas {
 public:
  virtual ~TCanvas() = default;

  // ---- pen, brush and font state (setters may be overridden to track or log them) ----
  TColor PenColor() const { return pen_color_; }
  int32_t PenWidth() const { return pen_width_; }
  TColor BrushColor() const { return brush_color_; }
  TBrushStyle BrushStyle() const { return brush_style_; }
  const std::string& FontName() const { return font_name_; }
  int32_t FontHeight() const { return font_height_; }
  int32_t PenX() const { return pen_x_; }
  int32_t PenY() const { return pen_y_; }

  virtual void SetPenColor(TColor color) { pen_color_ = color; }
  virtual void SetPenWidth(int32_t width) { pen_width_ = width; }
  virtual void SetBrushColor(TColor color) {
    brush_color_ = color;
    brush_style_ = TBrushStyle::bsSolid;
  }
  virtual void SetBrushStyle(TBrushStyle style) { brush_style_ = style; }
  virtual void SetFontName(const std::string& name) { font_name_ = name; }
  virtual void SetFontHeight(int32_t height) { font_height_ = height; }

  // ---- drawing (texts are Windows-1250 bytes) ----
  // Implementations keep the pen position up to date (SetPenPos).
  virtual void MoveTo(int32_t x, int32_t y) = 0;
  virtual void LineTo(int32_t x, int32_t y) = 0;
  // Surfaces that can draw a run of lines faster than call by call override this.
  virtual void PolylineTo(const TCanvasPoint* points, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) LineTo(points[i].x, points[i].y);
  }
  virtual void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
  virtual void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
  virtual void TextOut(int32_t x, int32_t y, const std::string& text) = 0;
  virtual int32_t TextWidth(const std::string& text) = 0;
  virtual int32_t TextHeight(const std::string& text) = 0;

 protected:
  void SetPenPos(int32_t x, int32_t y) {
    pen_x_ = x;
    pen_y_ = y;
  }

  TColor pen_color_ = clBlack;
  int32_t pen_width_ = 1;
  TColor brush_color_ = clWhite;
  TBrushStyle brush_style_ = TBrushStyle::bsSolid;
  std::string font_name_ = "MS Sans Serif";
  int32_t font_height_ = -11;
  int32_t pen_x_ = 0;
  int32_t pen_y_ = 0;
};
