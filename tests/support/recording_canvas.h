// A drawing surface for tests: it draws nothing, logs every call in order and measures text
// with fixed metrics, so positions can be asserted exactly.
//
// Metrics, with h the magnitude of the font height: a character is h / 2 wide, except the
// narrow ones " ()[]-.,1il", which are h / 4 wide; every text is h + 2 high. At height -20:
// "x", "+", "2" are 10 wide, "-", "1" are 5 wide, "sin" is 25 wide, and every text is 22 high.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "canvas.h"

class TRecordingCanvas : public TCanvas {
 public:
  // Every call as one line, e.g. "LineTo 3 4", "TextOut 10 20 x", "FontHeight -10",
  // "TextWidth sin".
  std::vector<std::string> calls;

  static int32_t CharWidth(char c, int32_t h) {
    static constexpr std::string_view kNarrow = " ()[]-.,1il";
    return kNarrow.find(c) != std::string_view::npos ? h / 4 : h / 2;
  }
  int32_t Magnitude() const { return std::abs(font_height_); }

  // The calls that change the surface or its state: everything but the two measurements.
  std::vector<std::string> drawing() const {
    std::vector<std::string> result;
    for (const std::string& call : calls) {
      if (call.rfind("TextWidth", 0) != 0 && call.rfind("TextHeight", 0) != 0) {
        result.push_back(call);
      }
    }
    return result;
  }
  // The calls of one operation, e.g. only "TextOut" or only "Rectangle".
  std::vector<std::string> only(std::string_view operation) const {
    std::vector<std::string> result;
    const std::string prefix = std::string(operation) + " ";
    for (const std::string& call : calls) {
      if (call.rfind(prefix, 0) == 0) result.push_back(call);
    }
    return result;
  }
  void clear() { calls.clear(); }

  void SetPenColor(TColor color) override {
    log("PenColor", {static_cast<int64_t>(color)});
    TCanvas::SetPenColor(color);
  }
  void SetPenWidth(int32_t width) override {
    log("PenWidth", {width});
    TCanvas::SetPenWidth(width);
  }
  void SetBrushColor(TColor color) override {
    log("BrushColor", {static_cast<int64_t>(color)});
    TCanvas::SetBrushColor(color);
  }
  void SetBrushStyle(TBrushStyle style) override {
    calls.push_back(style == TBrushStyle::bsClear ? "BrushStyle clear" : "BrushStyle solid");
    TCanvas::SetBrushStyle(style);
  }
  void SetFontName(const std::string& name) override {
    calls.push_back("FontName " + name);
    TCanvas::SetFontName(name);
  }
  void SetFontHeight(int32_t height) override {
    log("FontHeight", {height});
    TCanvas::SetFontHeight(height);
  }

  void MoveTo(int32_t x, int32_t y) override {
    log("MoveTo", {x, y});
    SetPenPos(x, y);
  }
  void LineTo(int32_t x, int32_t y) override {
    log("LineTo", {x, y});
    SetPenPos(x, y);
  }
  void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    log("Rectangle", {x1, y1, x2, y2});
  }
  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    log("Ellipse", {x1, y1, x2, y2});
  }
  void TextOut(int32_t x, int32_t y, const std::string& text) override {
    log("TextOut", {x, y}, text);
  }
  int32_t TextWidth(const std::string& text) override {
    calls.push_back("TextWidth " + text);
    return Width(text);
  }
  int32_t TextHeight(const std::string& text) override {
    calls.push_back("TextHeight " + text);
    return Magnitude() + 2;
  }

  // The metrics without logging, for computing expectations.
  int32_t Width(const std::string& text) const {
    int32_t width = 0;
    for (char c : text) width += CharWidth(c, Magnitude());
    return width;
  }

 private:
  void log(const char* operation, std::initializer_list<int64_t> args,
           const std::string& text = {}) {
    std::string line = operation;
    for (int64_t a : args) line += " " + std::to_string(a);
    if (!text.empty()) line += " " + text;
    calls.push_back(line);
  }
};
