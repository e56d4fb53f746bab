// Recursion deep enough for any tree the engine walks.
//
// The parser keeps its trees within kMaxTreeDepth, but every derivative is deeper than its
// input, and a derivative can be derived again (the derivative command on a derived function,
// the passes of the Taylor polynomial). The recursive walkers of the derivative and the
// simplifier therefore run on a stack sized for the depth of what they walk.
#pragma once

#include <cstdint>
#include <functional>

#include "objekty.h"

// The number of nodes on the longest path from the root to a leaf; 0 for nil. Not recursive.
int64_t tree_depth(TNodeRef tree);

// Runs `work` here when a recursion `depth` levels deep fits on an ordinary thread stack, or
// else on a helper thread with a stack large enough for it. The caller waits for the helper,
// so the engine still runs on one thread at a time.
void run_with_stack_for_depth(int64_t depth, const std::function<void()>& work);
