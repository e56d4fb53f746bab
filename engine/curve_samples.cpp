#include "curve_samples.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr int32_t kMostWorkers = 8;
// About the work of a block, in evaluations of one instruction: small enough that the workers
// share a curve evenly, large enough that handing a block over costs nothing beside it.
constexpr int64_t kBlockWork = int64_t{1} << 18;
// Blocks for each thread, the drawing one included, so that none waits long for the last.
constexpr int64_t kBlocksPerThread = 4;

TSamplingSettings current_settings = default_sampling_settings();
bool sampling_under_way = false;  // the pool serves one curve at a time

}  // namespace

// One curve's sampling, shared by the drawing thread and the workers. The pool's mutex guards
// every field that changes, except `cancelled`; the samples of a slot belong to the thread
// that has claimed its block until it is marked ready, then to the drawing thread until it is
// consumed.
struct TParallelSamples::Job {
  const TEvalProgram* program = nullptr;  // only copied while the job runs
  const double* x_leaf = nullptr;
  std::fenv_t environment{};  // the drawing thread's rounding and precision, for the workers
  TSampleSpacing spacing;
  int64_t count = 0;
  int64_t block_size = 1;
  int64_t block_count = 0;
  int64_t slot_count = 1;  // blocks under way at most
  double* y = nullptr;     // slot_count * block_size each
  uint8_t* defined = nullptr;
  std::vector<int64_t> ready;  // per slot: the block evaluated into it, or -1

  int64_t claimed = 0;   // blocks handed out so far, in order
  int64_t consumed = 0;  // blocks the drawing thread is done with
  int32_t active = 0;    // workers taking part
  int32_t waiting_for_room = 0;
  bool drawing_thread_waits = false;
  std::atomic<bool> cancelled{false};

  // The drawing thread's copy of the program and its x.
  double own_x = 0;
  std::optional<TEvalProgram> own_program;
  int64_t current = -1;  // the block handed to the drawing thread last

  bool has_room() const { return claimed < consumed + slot_count; }
  bool has_unclaimed() const { return claimed < block_count; }

  // Evaluates block `number` into its slot with a copy of the program reading `x`. False when
  // the job was cancelled on the way.
  bool evaluate(int64_t number, TEvalProgram& copy, double& x) {
    const int64_t first = 1 + number * block_size;
    const int64_t n = std::min(block_size, count - first + 1);
    const int64_t slot = number % slot_count;
    double* const values = y + slot * block_size;
    uint8_t* const flags = defined + slot * block_size;
    for (int64_t k = 0; k < n; ++k) {
      if ((k & 255) == 255 && cancelled.load(std::memory_order_relaxed)) return false;
      x = spacing.x_of(first + k);
      bool ok = true;
      values[k] = copy.evaluate(ok);
      flags[k] = ok ? 1 : 0;
    }
    return true;
  }
};

namespace {

using Job = TParallelSamples::Job;

// The worker threads, alive from their first curve to the end of the program.
class TSamplePool {
 public:
  TSamplePool() = default;
  ~TSamplePool() { resize(0); }
  TSamplePool(const TSamplePool&) = delete;
  TSamplePool& operator=(const TSamplePool&) = delete;

  // From the drawing thread while no job runs. Fewer threads when the system gives no more.
  void resize(int32_t workers) {
    if (static_cast<std::size_t>(workers) == threads_.size()) return;
    {
      const std::lock_guard lock(mutex);
      stopping_ = true;
    }
    work.notify_all();
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
    stopping_ = false;
    try {
      while (threads_.size() < static_cast<std::size_t>(workers)) {
        threads_.emplace_back([this] { run_worker(); });
      }
    } catch (const std::system_error&) {  // no more threads: the drawing thread does the rest
    }
  }

  // The slots' storage, kept between curves.
  void reserve(std::size_t samples) {
    if (y_.size() < samples) {
      y_.resize(samples);
      defined_.resize(samples);
    }
  }
  double* y() { return y_.data(); }
  uint8_t* defined() { return defined_.data(); }

  // Hands the job to the workers.
  void start(Job& job) {
    {
      const std::lock_guard lock(mutex);
      job_ = &job;
      ++job_number_;
    }
    work.notify_all();
  }

  // Cancels the job and waits until no worker takes part in it any more.
  void finish(Job& job) {
    std::unique_lock lock(mutex);
    job.cancelled = true;
    job.drawing_thread_waits = true;
    work.notify_all();  // also those waiting for room
    done.wait(lock, [&] { return job.active == 0; });
    job_ = nullptr;
  }

  std::mutex mutex;
  std::condition_variable work;  // the workers wait here for a job or for room in one
  std::condition_variable done;  // the drawing thread waits here for a block or the workers

 private:
  void run_worker() {
    uint64_t last_job = 0;
    std::unique_lock lock(mutex);
    for (;;) {
      work.wait(lock, [&] { return stopping_ || (job_ != nullptr && job_number_ != last_job); });
      if (stopping_) return;
      last_job = job_number_;
      Job& job = *job_;
      if (job.cancelled || !job.has_unclaimed()) continue;
      ++job.active;
      take_part(job, lock);
      if (--job.active == 0 && job.drawing_thread_waits) done.notify_one();
    }
  }

  // Evaluates blocks of the job until none is left; called and returning with the lock held.
  void take_part(Job& job, std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    std::fesetenv(&job.environment);
    double x = 0;
    std::optional<TEvalProgram> copy;
    try {
      copy.emplace(job.program->reading_leaf_from(job.x_leaf, &x));
    } catch (...) {  // no memory for a copy: the others do the blocks
      lock.lock();
      return;
    }
    lock.lock();
    for (;;) {
      while (!job.cancelled && job.has_unclaimed() && !job.has_room()) {
        ++job.waiting_for_room;
        work.wait(lock);
        --job.waiting_for_room;
      }
      if (job.cancelled || !job.has_unclaimed()) break;
      const int64_t number = job.claimed++;
      lock.unlock();
      const bool complete = job.evaluate(number, *copy, x);
      lock.lock();
      if (!complete) break;
      job.ready[number % job.slot_count] = number;
      if (job.drawing_thread_waits) done.notify_one();
    }
    lock.unlock();
    copy.reset();
    lock.lock();
  }

  std::vector<std::thread> threads_;
  std::vector<double> y_;
  std::vector<uint8_t> defined_;
  Job* job_ = nullptr;
  uint64_t job_number_ = 0;
  bool stopping_ = false;
};

TSamplePool& sample_pool() {
  static TSamplePool pool;
  return pool;
}

int64_t work_per_sample(const TEvalProgram& program) {
  return static_cast<int64_t>(program.instruction_count()) + 1;
}

}  // namespace

TSamplingSettings default_sampling_settings() {
  const auto cores = static_cast<int32_t>(std::thread::hardware_concurrency());
  TSamplingSettings settings;
  settings.workers = std::clamp(cores - 1, 0, kMostWorkers);
  settings.least_parallel_work = 32768;
  settings.largest_block = 16384;
  return settings;
}

TSamplingSettings sampling_settings() { return current_settings; }

void set_sampling_settings(const TSamplingSettings& settings) {
  current_settings = settings;
  current_settings.workers = std::max(current_settings.workers, 0);
  current_settings.largest_block = std::max<int64_t>(current_settings.largest_block, 1);
}

bool sample_in_parallel(const TEvalProgram& program, int64_t count) {
  return !sampling_under_way && current_settings.workers > 0 && count > 1 &&
         count * work_per_sample(program) >= current_settings.least_parallel_work;
}

TParallelSamples::TParallelSamples(const TEvalProgram& program, const double* x_leaf,
                                   const TSampleSpacing& spacing, int64_t count)
    : job_(std::make_unique<Job>()) {
  TSamplePool& pool = sample_pool();
  pool.resize(current_settings.workers);
  Job& job = *job_;
  job.program = &program;
  job.x_leaf = x_leaf;
  std::fegetenv(&job.environment);
  job.spacing = spacing;
  job.count = std::max<int64_t>(count, 0);
  const int64_t threads = int64_t{current_settings.workers} + 1;
  const int64_t spread = (job.count + threads * kBlocksPerThread - 1) / (threads * kBlocksPerThread);
  job.block_size = std::max<int64_t>(
      1, std::min({kBlockWork / work_per_sample(program), spread, current_settings.largest_block}));
  job.block_count = (job.count + job.block_size - 1) / job.block_size;
  job.slot_count = std::max<int64_t>(1, std::min(job.block_count, threads * kBlocksPerThread));
  job.ready.assign(static_cast<std::size_t>(job.slot_count), -1);
  pool.reserve(static_cast<std::size_t>(job.slot_count * job.block_size));
  job.y = pool.y();
  job.defined = pool.defined();
  job.own_program.emplace(program.reading_leaf_from(x_leaf, &job.own_x));
  pool.start(job);
  sampling_under_way = true;
}

TParallelSamples::~TParallelSamples() {
  sample_pool().finish(*job_);
  sampling_under_way = false;
}

bool TParallelSamples::next(TSampleBlock& block) {
  Job& job = *job_;
  TSamplePool& pool = sample_pool();
  std::unique_lock lock(pool.mutex);
  if (job.current >= 0) {
    ++job.consumed;
    if (job.waiting_for_room > 0) pool.work.notify_all();
  }
  const int64_t number = ++job.current;
  if (number >= job.block_count) return false;
  const int64_t slot = number % job.slot_count;
  while (job.ready[slot] != number) {
    if (job.claimed == number) {  // no worker has taken it: evaluated here
      ++job.claimed;
      lock.unlock();
      job.evaluate(number, *job.own_program, job.own_x);
      lock.lock();
      job.ready[slot] = number;
      break;
    }
    job.drawing_thread_waits = true;
    pool.done.wait(lock);
    job.drawing_thread_waits = false;
  }
  block.first = 1 + number * job.block_size;
  block.count = std::min(job.block_size, job.count - block.first + 1);
  block.y = job.y + slot * job.block_size;
  block.defined = job.defined + slot * job.block_size;
  return true;
}
