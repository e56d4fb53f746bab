// Number to text and text to number as the run-time library does them.
#pragma once

#include <cstdint>
#include <string>

// The decimal separator of the user's locale (LC_NUMERIC), read once; tests pin it, and
// SetDecimalSeparator(0) has it read from the locale again.
char DecimalSeparator();
void SetDecimalSeparator(char separator);

// General format: at most 15 significant digits, no trailing zeros, the locale's separator;
// the exponent form ("1E20", "1.5E-5") when the decimal exponent is below -4 or 15 and above.
std::string FloatToStr(double value);

// Blanks around, a sign, digits with the locale's separator, an exponent part. Any other text
// raises EConvertError "'%s' is not a valid floating point value". Text is UTF-8.
double StrToFloat(const std::string& text);

std::string IntToStr(int64_t value);

// The floating-point division of the run-time library: a divisor of 0 raises EZeroDivide.
double FloatDivide(double dividend, double divisor);
