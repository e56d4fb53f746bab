#include <gtest/gtest.h>

#include "objekty.h"

namespace {

class CalculationState : public ::testing::Test {
 protected:
  void SetUp() override { create_calculation_state(96); }
  void TearDown() override { release_calculation_state(); }
};

TEST_F(CalculationState, ScaleAtNinetySixDpiAndItsRoundTripThroughThePrinter) {
  EXPECT_DOUBLE_EQ(scale.px_per_unit, 37.79527559055118);
  EXPECT_DOUBLE_EQ(scale.px_per_cm, 37.79527559055118);
  scale.set_unit_length(2);
  EXPECT_DOUBLE_EQ(scale.px_per_unit, 75.59055118110236);
  scale.set_unit_length(1);
  scale.set_dpi(300);
  EXPECT_DOUBLE_EQ(scale.px_per_cm, 118.11023622047244);
  scale.set_dpi(96);
  EXPECT_EQ(scale.px_per_unit, 37.79527559055118);
  EXPECT_EQ(scale.unit_cm, 1.0);
}

}  // namespace
