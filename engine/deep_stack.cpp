#include "deep_stack.h"

#include <pthread.h>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace {

// Depths up to this run on the caller's stack: the heaviest walk at this depth fits in 4 MB
// with the sanitizers, half of an ordinary thread's stack.
constexpr int64_t kDirectDepth = 2500;
constexpr int64_t kBytesPerLevel = 2048;
constexpr int64_t kStackMargin = int64_t{16} << 20;
constexpr int64_t kLargestStack = int64_t{4} << 30;

struct HelperWork {
  const std::function<void()>& work;
  std::exception_ptr failure;  // handed on to the waiting caller (running out of memory)
};

void* run_work(void* argument) {
  auto* helper_work = static_cast<HelperWork*>(argument);
  try {
    helper_work->work();
  } catch (...) {
    helper_work->failure = std::current_exception();
  }
  return nullptr;
}

bool run_on_helper_thread(int64_t stack_bytes, const std::function<void()>& work) {
  HelperWork helper_work{work, nullptr};
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  bool started = pthread_attr_setstacksize(&attributes, static_cast<size_t>(stack_bytes)) == 0;
  pthread_t helper;
  if (started) {
    started = pthread_create(&helper, &attributes, run_work, &helper_work) == 0;
  }
  pthread_attr_destroy(&attributes);
  if (!started) return false;
  pthread_join(helper, nullptr);
  if (helper_work.failure) std::rethrow_exception(helper_work.failure);
  return true;
}

}  // namespace

int64_t tree_depth(TNodeRef tree) {
  int64_t deepest = 0;
  std::vector<std::pair<TNodeRef, int64_t>> pending;
  if (tree != nullptr && tree->node != nullptr) pending.emplace_back(tree, 1);
  while (!pending.empty()) {
    const auto [cell, depth] = pending.back();
    pending.pop_back();
    deepest = std::max(deepest, depth);
    const Tprvek* node = cell->node;
    const bool binary = is_binary_kind(node->kind);
    if ((binary || is_function_kind(node->kind)) && node->left != nullptr) {
      pending.emplace_back(node->left, depth + 1);
    }
    if (binary && node->right != nullptr) pending.emplace_back(node->right, depth + 1);
  }
  return deepest;
}

void run_with_stack_for_depth(int64_t depth, const std::function<void()>& work) {
  if (depth <= kDirectDepth) {
    work();
    return;
  }
  // Where the memory for the whole stack cannot be had, the largest one that can is the best
  // that remains.
  for (int64_t bytes = std::min(kLargestStack, depth * kBytesPerLevel + kStackMargin);
       bytes >= kStackMargin; bytes /= 2) {
    if (run_on_helper_thread(bytes, work)) return;
  }
  work();
}
