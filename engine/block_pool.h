// Storage for many small blocks of one type, handed out from slabs of many blocks at a time.
//
// A take gives the free block that comes first in the pool (slabs in the order they were made,
// blocks by address within a slab), and a block given back is free for the next take. So:
// - the pool holds what the most blocks alive at one time needed and no more, however many
//   are made and freed over time;
// - blocks taken one after another lie in ascending order, side by side wherever the pool has
//   room, so a tree is walked in about the order its nodes were made in, through memory that
//   the processor reads ahead (a plain list of freed blocks would scatter a new tree over
//   wherever the last one was freed, and its walks would wait for memory at every node).
// Slabs are released only with the pool. Nothing is locked: the engine runs on one thread at
// a time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

template <class Block, size_t kSlabBytes = size_t{1} << 16>
class TBlockPool {
  static_assert(std::has_single_bit(kSlabBytes));
  static_assert(alignof(Block) <= 64);

 public:
  TBlockPool() = default;
  ~TBlockPool() {
    for (Slab* slab : slabs_) {
      slab->~Slab();
      ::operator delete(slab, std::align_val_t{kSlabBytes});
    }
  }
  TBlockPool(const TBlockPool&) = delete;
  TBlockPool& operator=(const TBlockPool&) = delete;

  // Uninitialised storage for one block: the caller constructs the block in it.
  void* take() {
    for (;;) {
      if (first_slab_with_room_ == slabs_.size()) add_slab();
      Slab* slab = slabs_[first_slab_with_room_];
      if (slab->free_count != 0) return slab->take();
      first_slab_with_room_ = next_slab_with_room(first_slab_with_room_ + 1);
    }
  }

  // Storage that take gave out, its block already destroyed.
  void give_back(void* storage) {
    auto* slab = reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(storage) & ~(kSlabBytes - 1));
    if (slab->free_count == 0) set_has_room(slab->number);
    slab->give_back(storage);
    if (slab->number < first_slab_with_room_) first_slab_with_room_ = slab->number;
  }

  size_t slab_count() const { return slabs_.size(); }

 private:
  struct alignas(alignof(Block)) Storage {
    std::byte bytes[sizeof(Block)];
  };

  static constexpr size_t kHeaderBytes = 512;

 public:
  static constexpr size_t kBlocksPerSlab = (kSlabBytes - kHeaderBytes) / sizeof(Storage);

 private:
  static constexpr size_t kWords = (kBlocksPerSlab + 63) / 64;

  struct Slab {
    size_t number = 0;       // its place in slabs_
    size_t free_count = 0;
    size_t first_word = 0;   // no free block in a word before it
    uint64_t free_bits[kWords] = {};  // bit i of word w: block 64 w + i is free
    alignas(64) Storage blocks[kBlocksPerSlab];

    void* take() {
      while (free_bits[first_word] == 0) ++first_word;
      uint64_t& word = free_bits[first_word];
      const int bit = std::countr_zero(word);
      word &= word - 1;
      --free_count;
      return &blocks[first_word * 64 + static_cast<size_t>(bit)];
    }

    void give_back(void* storage) {
      const size_t index = static_cast<size_t>(static_cast<Storage*>(storage) - blocks);
      free_bits[index / 64] |= uint64_t{1} << (index % 64);
      ++free_count;
      if (index / 64 < first_word) first_word = index / 64;
    }
  };
  static_assert(offsetof(Slab, blocks) <= kHeaderBytes);
  static_assert(sizeof(Slab) <= kSlabBytes);

  void add_slab() {
    void* memory = ::operator new(kSlabBytes, std::align_val_t{kSlabBytes});
    Slab* slab = new (memory) Slab;
    slab->number = slabs_.size();
    slab->free_count = kBlocksPerSlab;
    for (size_t i = 0; i < kBlocksPerSlab; ++i) slab->free_bits[i / 64] |= uint64_t{1} << (i % 64);
    slabs_.push_back(slab);
    if (has_room_.size() * 64 < slabs_.size()) has_room_.push_back(0);
    set_has_room(slab->number);
  }

  void set_has_room(size_t number) { has_room_[number / 64] |= uint64_t{1} << (number % 64); }

  // The first slab from this one on with a free block, or slabs_.size(); clears the marks of
  // the full slabs it passes.
  size_t next_slab_with_room(size_t from) {
    const size_t full = first_slab_with_room_;
    if (full < slabs_.size()) has_room_[full / 64] &= ~(uint64_t{1} << (full % 64));
    for (size_t word = from / 64; word < has_room_.size(); ++word) {
      uint64_t bits = has_room_[word];
      if (word == from / 64) bits &= ~uint64_t{0} << (from % 64);
      if (bits != 0) return word * 64 + static_cast<size_t>(std::countr_zero(bits));
    }
    return slabs_.size();
  }

  std::vector<Slab*> slabs_;
  std::vector<uint64_t> has_room_;  // bit per slab: it may have a free block
  size_t first_slab_with_room_ = 0;  // every slab before it is full
};
