#include "block_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace {

struct Payload {
  int32_t kind;
  double value;
  void* left;
  void* right;
};

using SmallPool = TBlockPool<Payload, 1024>;  // 16 blocks a slab

Payload* take_filled(SmallPool& pool, int32_t kind) {
  return new (pool.take()) Payload{kind, kind * 0.5, nullptr, nullptr};
}

void give(SmallPool& pool, Payload* block) {
  block->~Payload();
  pool.give_back(block);
}

TEST(BlockPool, BlocksAliveTogetherAreDistinctAlignedAndKeepTheirContents) {
  SmallPool pool;
  std::vector<Payload*> blocks;
  for (int32_t i = 0; i < 100; ++i) blocks.push_back(take_filled(pool, i));  // several slabs
  const std::set<Payload*> distinct(blocks.begin(), blocks.end());
  EXPECT_EQ(distinct.size(), blocks.size());
  for (int32_t i = 0; i < 100; ++i) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[i]) % alignof(Payload), 0u);
    EXPECT_EQ(blocks[i]->kind, i);
    EXPECT_EQ(blocks[i]->value, i * 0.5);
  }
  for (Payload* block : blocks) give(pool, block);
}

// Storage given back is what the next takes get first, so a pool that makes and frees trees
// over and over holds only what the most blocks alive at one time needed.
TEST(BlockPool, MemoryStaysAtThePeakOfBlocksAliveAcrossRounds) {
  SmallPool pool;
  const size_t peak = 5 * SmallPool::kBlocksPerSlab + 3;
  std::set<Payload*> ever_given;
  for (int round = 0; round < 50; ++round) {
    std::vector<Payload*> blocks;
    const size_t alive = round % 2 == 0 ? peak : peak / 3;
    for (size_t i = 0; i < alive; ++i) blocks.push_back(take_filled(pool, static_cast<int32_t>(i)));
    ever_given.insert(blocks.begin(), blocks.end());
    // Given back in an order other than taken: every second one, then the rest.
    for (size_t i = 0; i < blocks.size(); i += 2) give(pool, blocks[i]);
    for (size_t i = 1; i < blocks.size(); i += 2) give(pool, blocks[i]);
  }
  EXPECT_EQ(pool.slab_count(), 6u);
  EXPECT_EQ(ever_given.size(), peak);
}

// The free block that comes first is taken first: the slabs in the order they were made, the
// blocks of a slab in their own order; fresh storage only when no block is free.
TEST(BlockPool, TakesTheFirstFreeBlockInTheOrderTheyWereFirstGiven) {
  SmallPool pool;
  std::vector<Payload*> blocks;
  const size_t count = 3 * SmallPool::kBlocksPerSlab;
  for (size_t i = 0; i < count; ++i) blocks.push_back(take_filled(pool, static_cast<int32_t>(i)));
  for (size_t i = 1; i < count; ++i) {
    if (i % SmallPool::kBlocksPerSlab != 0) {
      EXPECT_LT(blocks[i - 1], blocks[i]);
    }
  }
  const std::vector<size_t> freed = {40, 3, 17, 47, 16, 0, 31, 5};  // over all three slabs
  for (const size_t i : freed) give(pool, blocks[i]);
  for (const size_t i : std::vector<size_t>{0, 3, 5, 16, 17, 31, 40, 47}) {
    blocks[i] = take_filled(pool, -1);
    EXPECT_EQ(blocks[i]->kind, -1);
  }
  std::vector<Payload*> again = blocks;
  for (const size_t i : freed) give(pool, blocks[i]);
  for (const size_t i : std::vector<size_t>{0, 3, 5, 16, 17, 31, 40, 47}) {
    EXPECT_EQ(take_filled(pool, 7), again[i]) << i;
  }
  EXPECT_EQ(pool.slab_count(), 3u);
  Payload* fresh = take_filled(pool, 8);
  EXPECT_EQ(pool.slab_count(), 4u);
  for (size_t i = 0; i < count; ++i) EXPECT_NE(again[i], fresh);
  give(pool, fresh);
  for (Payload* block : again) give(pool, block);
}

}  // namespace
