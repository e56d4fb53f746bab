// The large formulas that fuzzing of the engine turned up, as the benchmarks build them.
#pragma once

#include <string>

namespace large_inputs {

// x*x*...*x
inline std::string product_of_x(int factors) {
  std::string text = "x";
  for (int i = 1; i < factors; ++i) text += "*x";
  return text;
}

// function(function(...function(innermost)...)), depth calls deep
inline std::string nested(const std::string& function, const std::string& innermost, int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += function + "(";
  text += innermost;
  text.append(static_cast<size_t>(depth), ')');
  return text;
}

// 538 bytes: a nest of 63 functions and operators with an everyday sum after it. Its second
// derivative has some 575,000 nodes.
inline std::string soak_formula() {
  static const char* const kHeads[] = {"sin(", "x*cos(", "ln(x^2+", "e^(x*", "tg(x/", "arctg(x+"};
  std::string text = "x";
  for (int i = 62; i >= 0; --i) text = kHeads[i % 6] + text + ")";
  return text +
         "+x^x*sin(x)/ln(x)+(x^2+1)/(x-3)+e^sin(x)*ln(x^2+1)+tg(x)^2*cos(2*x)+arctg(x/2)*x^3"
         "+sin(x)^cos(x)+x+sin(x)^2";
}

}  // namespace large_inputs
