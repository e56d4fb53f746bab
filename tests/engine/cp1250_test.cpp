#include <gtest/gtest.h>

#include <string>

#include "cp1250.h"
#include "math_stuff.h"
#include "objekty.h"

namespace {

// The expected bytes are Windows-1250.
TEST(Cp1250, CzechLettersAndTheSignsOfTheUpperHalf) {
  const std::pair<const char*, const char*> cases[] = {
      {"P\xC5\x99\xC3\xAD\x6C\x69\xC5\xA1 \xC5\xBE\x6C\x75\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88",
       "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2"},  // Příliš žluťoučký kůň
      {"\xC3\xBApěl", "\xFAp\xECl"},
      {"\xC4\x8F\xC3\xA1\x62\x65lsk\xC3\xA9 \xC3\xB3\x64y", "\xEF\xE1\x62\x65lsk\xE9 \xF3\x64y"},
      {"\xC4\x9A\xC5\xA0\xC4\x8C\xC5\x98\xC5\xBD\xC3\x9D\xC3\x81\xC3\x8D\xC3\x89\xC3\x9A\xC5\xAE\xC5\xA4\xC4\x8E\xC5\x87",
       "\xCC\x8A\xC8\xD8\x8E\xDD\xC1\xCD\xC9\xDA\xD9\x8D\xCF\xD2"},  // ĚŠČŘŽÝÁÍÉÚŮŤĎŇ
      {"\xE2\x82\xAC\xE2\x80\x9A\xE2\x80\x9E\xC3\x97\xC3\x9F\xC2\xA0", "\x80\x82\x84\xD7\xDF\xA0"},
      {"x^2 + 1", "x^2 + 1"},
  };
  for (const auto& [utf8, bytes] : cases) {
    EXPECT_EQ(utf8_to_cp1250(utf8), bytes) << utf8;
    EXPECT_EQ(cp1250_to_utf8(bytes), utf8) << utf8;
  }
}

TEST(Cp1250, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(utf8_to_cp1250(cp1250_to_utf8(all)), all);
}

TEST(Cp1250, CharactersWithoutAByteBecomeAQuestionMark) {
  const std::pair<const char*, const char*> cases[] = {
      {"\xCE\xB1+1", "?+1"},                  // Greek alpha
      {"\xF0\x9F\x98\x80", "?"},              // an emoji, beyond the basic plane
      {"\xE2\x88\x9A" "x", "?x"},             // the square root sign
      {"a\xC3", "a?"},                        // a truncated sequence
      {"\xFF\xFE", "??"},                     // bytes that start no sequence
      {"\xC0\xAF", "??"},                     // an overlong form
      {"\xED\xA0\x80", "???"},                // a surrogate
      {"\x80x", "?x"},                        // a stray continuation byte
  };
  for (const auto& [utf8, bytes] : cases) EXPECT_EQ(utf8_to_cp1250(utf8), bytes);
}

TEST(Cp1250, LowerCasing) {
  EXPECT_EQ(cp1250_lower("SIN(X) + ABC*XYZ"), "sin(x) + abc*xyz");
  // ĚŠČŘŽÝÁÍÉÚŮŤĎŇ ŁĄŞŻĽŹŚ to their small forms.
  EXPECT_EQ(cp1250_lower("\xCC\x8A\xC8\xD8\x8E\xDD\xC1\xCD\xC9\xDA\xD9\x8D\xCF\xD2\xA3\xA5\xAA\xAF\xBC\x8F\x8C"),
            "\xEC\x9A\xE8\xF8\x9E\xFD\xE1\xED\xE9\xFA\xF9\x9D\xEF\xF2\xB3\xB9\xBA\xBF\xBE\x9F\x9C");
  // Signs, digits, small letters, the multiplication sign and sharp s stay.
  const std::string kept = "09+-*/^()[]{}~\x7F\x80\x84\xD7\xDF\xEC\x9A\xB5@";
  EXPECT_EQ(cp1250_lower(kept), kept);
}

class Cp1250Formulas : public ::testing::Test {
 protected:
  void SetUp() override { create_calculation_state(96); }
  void TearDown() override { release_calculation_state(); }
};

TEST_F(Cp1250Formulas, WhatAFieldHoldsReachesTheParser) {
  const std::pair<const char*, int32_t> cases[] = {
      {"SIN(X)", 0},
      {"\xCE\xB1+1", 1},        // no byte: refused
      {"\xC4\x9B", 1},          // ě alone is no parameter
      {"\xC4\x9A*2", 1},        // nor is Ě, lower-cased
      {"\xE2\x82\xAC*x", 0},    // the euro sign is the parameter of the code 128
  };
  for (const auto& [utf8, code] : cases) {
    int32_t error = 0;
    TNodeRef tree = parse_formula(utf8_to_cp1250(utf8), error);
    EXPECT_EQ(error, code) << utf8;
    free_tree(tree);
  }
}

}  // namespace
