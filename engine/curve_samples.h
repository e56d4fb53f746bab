// The samples of a curve, evaluated in blocks on worker threads and handed back in order.
//
// A curve evaluates one program at many x, each sample independently of the others, and the
// rules read nothing but x, the parameters and the calculation state, and write nothing shared.
// So the samples can be evaluated on a small pool of threads, each with its own copy of the
// program reading x from a variable of its own, while the thread that draws takes the blocks in
// order. Every sample gets the same program, the same x and so the same value and flag as
// evaluating the samples one after another on the drawing thread, bit for bit; the drawing
// thread evaluates a block itself when no worker has taken it yet.
//
// While a curve is sampled, nothing may change the parameters, the plot scale or
// samples_per_pixel, and nothing but the sampling may evaluate the program handed over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "eval_program.h"

// Where the samples of a curve lie: the one place where the x of a sample is computed.
struct TSampleSpacing {
  int64_t centre_sample = 0;    // the sample at the picture's centre column
  double samples_per_unit = 1;  // samples per coordinate unit
  double centre_x = 0;          // the x at the centre column

  double x_of(int64_t sample) const {
    return static_cast<double>(sample - centre_sample) / samples_per_unit + centre_x;
  }
};

struct TSamplingSettings {
  int32_t workers = 0;             // threads beside the drawing one; 0: no threads at all
  int64_t least_parallel_work = 0;  // below samples times (instructions + 1): no threads
  int64_t largest_block = 1;       // samples in a block at most
};

// A worker per further core, at most 8; none on a machine of one core.
TSamplingSettings default_sampling_settings();
TSamplingSettings sampling_settings();
// From the drawing thread, between curves. The pool's threads start when first needed and
// stay until the program ends or another number of workers is set.
void set_sampling_settings(const TSamplingSettings& settings);

// Whether `count` samples of the program are worth handing to the workers, and the workers are
// free: a curve drawn while another one is sampled (from a surface's call) stays on its thread.
bool sample_in_parallel(const TEvalProgram& program, int64_t count);

// Samples first to first + count - 1, in the order of their numbers.
struct TSampleBlock {
  int64_t first = 0;
  int64_t count = 0;
  const double* y = nullptr;         // what the program gives for each
  const uint8_t* defined = nullptr;  // and its flag, 1 or 0
};

// The samples 1 to `count` of the program, whose leaf of x lives at `x_leaf`, at the x of
// `spacing`. The program is not evaluated and x is not written: each thread evaluates a copy
// of its own. The program must stay as it is until this ends.
class TParallelSamples {
 public:
  TParallelSamples(const TEvalProgram& program, const double* x_leaf, const TSampleSpacing& spacing,
                   int64_t count);
  // Stops the workers and waits until none of them touches the program or the blocks.
  ~TParallelSamples();
  TParallelSamples(const TParallelSamples&) = delete;
  TParallelSamples& operator=(const TParallelSamples&) = delete;

  // The next block, false after the last. A block stays valid until the next call.
  bool next(TSampleBlock& block);

  struct Job;

 private:
  std::unique_ptr<Job> job_;
};
