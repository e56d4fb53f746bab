// A curve's samples evaluated on the workers against the same program evaluated sample after
// sample on this thread: every sample once, in order, with the same value bits and flag, under
// every zero tolerance and rounding mode, and the node of x never written.
#include "curve_samples.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine_test_formulas.h"
#include "evaluation_probes.h"
#include "math_stuff.h"
#include "objekty.h"
#include "symbolic_support.h"
#include "tree_shape.h"

namespace {

using evaluation_test::kInf;
using evaluation_test::kNaN;
using evaluation_test::kToleranceStates;
using evaluation_test::RandomTrees;
using evaluation_test::ToleranceState;
using symbolic_test::parsed;
using symbolic_test::Tree;

constexpr double kUntouched = 42.0;

// Settings of several shapes: one worker and blocks of one sample, a few workers and blocks
// whose edges fall anywhere, all workers and large blocks.
const TSamplingSettings kRoads[] = {{1, 0, 1}, {3, 0, 7}, {8, 0, 64}, {8, 0, 16384}};

struct Sample {
  uint64_t bits;
  bool defined;
  bool operator==(const Sample&) const = default;
};

class CurveSamplesTest : public symbolic_test::SymbolicTest {
 protected:
  void TearDown() override {
    set_sampling_settings(default_sampling_settings());
    symbolic_test::SymbolicTest::TearDown();
  }

  static std::vector<Sample> serial_samples(TEvalProgram& program, const TSampleSpacing& spacing,
                                            int64_t count) {
    std::vector<Sample> samples;
    for (int64_t i = 1; i <= count; ++i) {
      x_node->node->value = spacing.x_of(i);
      bool defined = true;
      const double y = program.evaluate(defined);
      samples.push_back({std::bit_cast<uint64_t>(y), defined});
    }
    return samples;
  }

  static std::vector<Sample> parallel_samples(const TEvalProgram& program,
                                              const TSampleSpacing& spacing, int64_t count,
                                              const std::string& what) {
    std::vector<Sample> samples;
    TParallelSamples blocks(program, &x_node->node->value, spacing, count);
    TSampleBlock block;
    while (blocks.next(block)) {
      EXPECT_EQ(block.first, static_cast<int64_t>(samples.size()) + 1) << what;
      EXPECT_GT(block.count, 0) << what;
      for (int64_t k = 0; k < block.count; ++k) {
        samples.push_back({std::bit_cast<uint64_t>(block.y[k]), block.defined[k] != 0});
      }
    }
    return samples;
  }

  // The samples on the road set against the serial ones, under every tolerance state. Spacing
  // as a curve of this density spaces them around x = centre.
  static void expect_serial_samples(const Tprvek* root, const std::string& what,
                                    int64_t count = 300, double centre = 0.0) {
    const TSamplingSettings road = sampling_settings();
    TEvalProgram program(root);
    const ToleranceState saved{samples_per_pixel, scale.px_per_unit};
    for (const ToleranceState& state : kToleranceStates) {
      samples_per_pixel = state.samples_per_pixel;
      scale.px_per_unit = state.px_per_unit;
      // Samples a tolerance apart, so that every zero test meets values at its edges.
      const double per_unit = samples_per_pixel * scale.px_per_unit;
      const TSampleSpacing spacing{count / 2, std::isfinite(per_unit) && per_unit != 0 ? per_unit
                                                                                        : 113.0,
                                   centre};
      const std::vector<Sample> serial = serial_samples(program, spacing, count);
      x_node->node->value = kUntouched;
      const std::string where = what + ", " + std::to_string(road.workers) +
                                " workers, blocks of " + std::to_string(road.largest_block) +
                                ", density " + std::to_string(samples_per_pixel);
      EXPECT_EQ(parallel_samples(program, spacing, count, where), serial) << where;
      EXPECT_EQ(x_node->node->value, kUntouched) << where;
    }
    samples_per_pixel = saved.samples_per_pixel;
    scale.px_per_unit = saved.px_per_unit;
  }
};

TEST_F(CurveSamplesTest, TableFormulasGiveTheSerialSamples) {
  Tree parameters(parsed("a+b"));
  set_parameter('a', 0.5);
  set_parameter('b', -3);
  for (const TSamplingSettings& road : kRoads) {
    set_sampling_settings(road);
    for (const char* text : engine_test::kTableFormulas) {
      int32_t error = 0;
      Tree tree(parse_formula(text, error));
      if (error != 0 || tree.get() == nullptr) continue;
      expect_serial_samples(tree.get()->node, text);
      if (HasFailure()) return;
    }
  }
}

TEST_F(CurveSamplesTest, RandomTreesAndLargeCurvesGiveTheSerialSamples) {
  Tree parameters(parsed("a+b"));
  TNodeRef infinite_leaf = new TNodeCell{new Tprvek{kVariableY, kInf}};
  TNodeRef missing_value = new TNodeCell{new Tprvek{90, kNaN}};
  RandomTrees random(7, {x_node, x_node, x_node, parameter_slot('a' - kParameterCharOffset),
                         parameter_slot('b' - kParameterCharOffset), infinite_leaf,
                         missing_value});
  for (int i = 0; i < 1200; ++i) {
    set_sampling_settings(kRoads[i / 300]);
    random.forget();
    TNodeRef made = random.tree(1 + i % 6);
    Tree tree(made);
    if (made == nullptr) continue;
    expect_serial_samples(made->node, tree_shape(made), 97, 0.25);
    if (HasFailure()) break;
  }
  for (TNodeRef leaf : {infinite_leaf, missing_value}) {
    delete leaf->node;
    delete leaf;
  }
  // Many blocks of every size, and x where the sine's argument reduction is slow.
  Tree sine(parsed("sin(x)*ln(x) + 1/(x - 3)"));
  for (const TSamplingSettings& road : {kRoads[1], kRoads[3]}) {
    set_sampling_settings(road);
    expect_serial_samples(sine.get()->node, "sin(x)*ln(x) + 1/(x - 3)", 200'000);
    expect_serial_samples(sine.get()->node, "far out", 50'000, 2.5e10);
  }
}

// The workers round as the drawing thread rounds, whatever its rounding mode.
TEST_F(CurveSamplesTest, WorkersTakeTheRoundingModeOfTheDrawingThread) {
  struct NearestAgainAtTheEnd {
    ~NearestAgainAtTheEnd() { std::fesetround(FE_TONEAREST); }
  } nearest_again;
  Tree tree(parsed("x/3 + x*x/7 - sin(x)*e^x"));
  TEvalProgram program(tree.get()->node);
  const TSampleSpacing spacing{500, 37.7, 0.1};
  const std::vector<Sample> nearest = serial_samples(program, spacing, 1000);
  for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    std::fesetround(mode);
    const std::vector<Sample> serial = serial_samples(program, spacing, 1000);
    std::fesetround(FE_TONEAREST);
    EXPECT_NE(serial, nearest) << mode;  // the mode shows in these values
    for (const TSamplingSettings& road : kRoads) {
      set_sampling_settings(road);
      parallel_samples(program, spacing, 1000, "the workers started in the nearest mode");
      std::fesetround(mode);
      const std::vector<Sample> parallel = parallel_samples(program, spacing, 1000, "rounding");
      std::fesetround(FE_TONEAREST);
      EXPECT_EQ(parallel, serial) << mode << ", " << road.workers << " workers";
    }
  }
}

}  // namespace
