#include "numbers.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "errors.h"

// The conversions never touch the C locale's number formatting: the toolkit sets the C locale
// from the environment, so only std::to_chars / std::from_chars and our own scanning are used.

namespace {

char pinned_separator = 0;  // 0: not read yet

char separator_of_locale() {
  const std::lconv* conventions = std::localeconv();
  if (conventions == nullptr || conventions->decimal_point == nullptr) return '.';
  const char* point = conventions->decimal_point;
  // A separator of more than one byte cannot stand in single-byte text: keep '.'.
  if (point[0] == '\0' || point[1] != '\0') return '.';
  return point[0];
}

// ---- number to text ----------------------------------------------------------------------

constexpr int kSignificantDigits = 15;

struct DecimalForm {
  bool negative = false;
  std::string digits;  // significant digits without trailing zeros, at least one
  int exponent = 0;    // decimal exponent of the first digit
};

// The value rounded to 15 significant digits.
DecimalForm decimal_form(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::scientific, kSignificantDigits - 1);
  const std::string text(buffer, result.ptr);  // [-]d.dddddddddddddde[+-]dd
  DecimalForm form;
  std::size_t i = 0;
  if (text[i] == '-') {
    form.negative = true;
    ++i;
  }
  const std::size_t e_pos = text.find('e');
  for (; i < e_pos; ++i) {
    if (text[i] != '.') form.digits += text[i];
  }
  while (form.digits.size() > 1 && form.digits.back() == '0') form.digits.pop_back();
  std::from_chars(text.data() + e_pos + 1 + (text[e_pos + 1] == '+' ? 1 : 0),
                  text.data() + text.size(), form.exponent);
  return form;
}

std::string scientific_text(const DecimalForm& form, char separator) {
  std::string text = form.negative ? "-" : "";
  text += form.digits[0];
  if (form.digits.size() > 1) {
    text += separator;
    text.append(form.digits, 1);
  }
  text += 'E';
  text += std::to_string(form.exponent);
  return text;
}

std::string fixed_text(const DecimalForm& form, char separator) {
  std::string text = form.negative ? "-" : "";
  const int digit_count = static_cast<int>(form.digits.size());
  if (form.exponent < 0) {
    text += '0';
    text += separator;
    text.append(static_cast<std::size_t>(-form.exponent - 1), '0');
    text += form.digits;
    return text;
  }
  const int whole_digits = form.exponent + 1;
  if (digit_count <= whole_digits) {
    text += form.digits;
    text.append(static_cast<std::size_t>(whole_digits - digit_count), '0');
    return text;
  }
  text.append(form.digits, 0, static_cast<std::size_t>(whole_digits));
  text += separator;
  text.append(form.digits, static_cast<std::size_t>(whole_digits));
  return text;
}

// ---- text to number ----------------------------------------------------------------------

[[noreturn]] void refuse(const std::string& text) {
  throw EConvertError("'" + text + "' is not a valid floating point value");
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The digits and the decimal exponent of a number text, checked against the accepted form.
struct ScannedNumber {
  bool negative = false;
  std::string mantissa;  // digits with '.' as the separator, for std::from_chars
  int64_t exponent = 0;  // the exponent part, saturated far beyond any double
  int64_t lead = 0;      // decimal position of the first nonzero mantissa digit
  bool all_zero = true;
};

bool scan_number(const std::string& text, char separator, ScannedNumber& number) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  if (i < n && (text[i] == '+' || text[i] == '-')) number.negative = text[i++] == '-';
  int64_t whole_digits = 0;
  int64_t zeros_before_first = 0;
  std::size_t mantissa_digits = 0;
  for (; i < n && is_digit(text[i]); ++i, ++mantissa_digits) {
    number.mantissa += text[i];
    if (number.all_zero && text[i] != '0') number.all_zero = false;
    if (!number.all_zero) ++whole_digits;
  }
  if (i < n && text[i] == separator) {
    ++i;
    number.mantissa += '.';
    for (; i < n && is_digit(text[i]); ++i, ++mantissa_digits) {
      number.mantissa += text[i];
      if (number.all_zero) {
        if (text[i] == '0')
          ++zeros_before_first;
        else
          number.all_zero = false;
      }
    }
  }
  if (mantissa_digits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative_exponent = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative_exponent = text[i++] == '-';
    if (i >= n || !is_digit(text[i])) return false;
    for (; i < n && is_digit(text[i]); ++i) {
      if (number.exponent < 1'000'000'000) number.exponent = number.exponent * 10 + (text[i] - '0');
    }
    if (negative_exponent) number.exponent = -number.exponent;
  }
  while (i < n && text[i] == ' ') ++i;
  if (i != n) return false;
  number.lead = whole_digits > 0 ? whole_digits - 1 : -(zeros_before_first + 1);
  return true;
}

}  // namespace

char DecimalSeparator() {
  if (pinned_separator == 0) pinned_separator = separator_of_locale();
  return pinned_separator;
}

void SetDecimalSeparator(char separator) { pinned_separator = separator; }

std::string FloatToStr(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  const DecimalForm form = decimal_form(value);
  const char separator = DecimalSeparator();
  if (form.exponent < -4 || form.exponent >= kSignificantDigits)
    return scientific_text(form, separator);
  return fixed_text(form, separator);
}

double StrToFloat(const std::string& text) {
  ScannedNumber number;
  if (!scan_number(text, DecimalSeparator(), number)) refuse(text);
  if (number.all_zero) return number.negative ? -0.0 : 0.0;
  std::string normal = number.mantissa;
  if (normal.front() == '.') normal.insert(normal.begin(), '0');
  normal += 'e';
  normal += std::to_string(number.exponent);
  double value = 0;
  const auto result = std::from_chars(normal.data(), normal.data() + normal.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large for a double is no number; too small is 0.
    if (number.lead + number.exponent > 0) refuse(text);
    value = 0;
  } else if (result.ec != std::errc() || result.ptr != normal.data() + normal.size()) {
    refuse(text);
  }
  return number.negative ? -value : value;
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

double FloatDivide(double dividend, double divisor) {
  if (divisor == 0.0) throw EZeroDivide();
  return dividend / divisor;
}
