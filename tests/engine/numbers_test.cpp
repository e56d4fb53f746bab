/*
 * Checks the conversions between numbers and text in both directions: what FloatToStr and IntToStr
 * write, which strings StrToFloat takes, and which it refuses with EConvertError. The conversions
 * of fractions depend on a decimal separator kept outside the calls, so the tests choose it with
 * SetDecimalSeparator before converting. Expected texts are exact, down to the capital E and the
 * missing plus sign in exponents.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "errors.h"
#include "numbers.h"

namespace {

// The separator outlives a test, so it is put back afterwards as well as set before; a comma left
// behind would reach whichever test runs next.
class Numbers : public ::testing::Test {
 protected:
  void SetUp() override { SetDecimalSeparator('.'); }
  void TearDown() override { SetDecimalSeparator('.'); }
};

// At most 15 significant digits are written, and rounding comes before the choice of form:
// 9999999999999995 has 16 digits and rounds up to 1E16. Fixed notation holds up to 15 integral
// digits and down to 0.0001; 1E15 and 1E-5 are the first values beyond. Negative zero loses its
// sign.
TEST_F(Numbers, FloatToStrWritesTheGeneralFormat) {
  const std::pair<double, const char*> cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {100, "100"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {1234.5, "1234.5"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {37.79527559055118, "37.7952755905512"},
      {1e14, "100000000000000"},
      {999999999999999, "999999999999999"},
      {9999999999999995, "1E16"},
      {1e15, "1E15"},
      {1e20, "1E20"},
      {123456789012345678.0, "1.23456789012346E17"},
      {0.0001, "0.0001"},
      {0.000123, "0.000123"},
      {0.00001, "1E-5"},
      {1.5e-5, "1.5E-5"},
      {-1e-300, "-1E-300"},
      {0.000099999999999999999, "0.0001"},
      {std::numeric_limits<double>::max(), "1.79769313486232E308"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FloatToStr(value), text) << value;
}

TEST_F(Numbers, FloatToStrUsesTheSeparatorOfTheLocale) {
  SetDecimalSeparator(',');
  EXPECT_EQ(FloatToStr(2.5), "2,5");
  EXPECT_EQ(FloatToStr(-0.0625), "-0,0625");
  EXPECT_EQ(FloatToStr(1.5e-5), "1,5E-5");
  EXPECT_EQ(FloatToStr(1e20), "1E20");
  EXPECT_EQ(FloatToStr(42), "42");
}

// A value too small for a double reads as 0 instead of failing. The range applies to the final
// value, not to the exponent as written: 1000e305 is 1e308 and fits.
TEST_F(Numbers, StrToFloatAcceptsBlanksSignDigitsSeparatorAndExponent) {
  const std::pair<const char*, double> cases[] = {
      {"1", 1},
      {"  2.5  ", 2.5},
      {"-3", -3},
      {"+4", 4},
      {"1e3", 1000},
      {"1E-2", 0.01},
      {"1.5e+2", 150},
      {".5", 0.5},
      {"5.", 5},
      {"007.25", 7.25},
      {"0.1", 0.1},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"1e-400", 0},
      {"0.0000000001e-320", 0},
      {"1000e305", 1e308},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(StrToFloat(text), value) << text;
  // Checked by sign bit because -0.0 == 0 holds, so a comparison would not notice a lost sign.
  EXPECT_TRUE(std::signbit(StrToFloat("  -0  ")));
}

// Only the space counts as a blank: a tab or a no-break space is refused. Overflow is an error
// too, unlike underflow.
TEST_F(Numbers, StrToFloatRefusesEverythingElse) {
  for (const char* text : {"", " ", "abc", "1,5", "1.5.2", "1e", "e5", "--1", "1 2", "0x10",
                           "inf", "nan", "1e+", "\t1", "1\t", "1_000", "+", "-", ".", "1e400",
                           "-2e308", "1.5\xC2\xA0", "\xD9\xA1"}) {
    // Caught by hand instead of with EXPECT_THROW, because the message must quote the input
    // unchanged, blanks included.
    try {
      StrToFloat(text);
      ADD_FAILURE() << "accepted " << text;
    } catch (const EConvertError& error) {
      EXPECT_EQ(std::string(error.what()),
                "'" + std::string(text) + "' is not a valid floating point value");
    }
  }
}

TEST_F(Numbers, StrToFloatReadsOnlyTheSeparatorOfTheLocale) {
  SetDecimalSeparator(',');
  EXPECT_EQ(StrToFloat(" 1,5 "), 1.5);
  EXPECT_EQ(StrToFloat("-2,5E1"), -25);
  EXPECT_THROW(StrToFloat("1.5"), EConvertError);
}

// Compares texts, not values: 1.0 / 3 is cut to 15 digits and reads back as a slightly different
// double, which must still write the same text.
TEST_F(Numbers, WrittenNumbersReadBack) {
  for (char separator : {'.', ','}) {
    SetDecimalSeparator(separator);
    for (double value : {0.1, -2.5, 1e20, 1.5e-5, 1.0 / 3, 123456.789, -9.87e-100}) {
      const std::string text = FloatToStr(value);
      EXPECT_EQ(FloatToStr(StrToFloat(text)), text) << separator << value;
    }
  }
}

// Passing 0 drops the fixed separator, so the locale decides; the C locale has a point.
TEST_F(Numbers, SeparatorComesFromTheNumericLocale) {
  std::setlocale(LC_NUMERIC, "C");
  SetDecimalSeparator(0);
  EXPECT_EQ(DecimalSeparator(), '.');
}

TEST_F(Numbers, IntToStr) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-15), "-15");
  EXPECT_EQ(IntToStr(std::numeric_limits<int64_t>::max()), "9223372036854775807");
}

}  // namespace
