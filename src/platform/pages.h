// Memory taken straight from the system as zero-filled pages. A page of such a block
// costs resident memory only once it is written, whatever the process's malloc
// settings: malloc serves large blocks from its heap once its mmap threshold has grown,
// and calloc then writes every byte of them.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace ketu {

// A block of size bytes, every byte zero, or nullptr when the system refuses it.
void* map_zero_pages(size_t size);
// Gives a block of map_zero_pages back to the system.
void unmap_pages(void* block, size_t size);

// Blocks of one size from map_zero_pages; up to `keep` blocks given back are kept for
// the next taker, so that a block that goes round and round costs no mapping and few
// page faults. Every block taken reads as zero throughout. A block is cleared when it
// is given back: the written pages past its head go back to the system (they read as
// zero again), and the written pages of its head are zeroed in place when there are at most
// MAX_ZEROED_PAGES of them, so that the next taker finds them without a page fault;
// otherwise, and on a system with swap (where a written page need not be resident),
// the whole block goes back to the system. A kept block thus holds a few resident
// pages at most.
class ZeroBlockPool {
 public:
  static constexpr size_t MAX_ZEROED_PAGES = 32;
  // Pages at the start of a block, where its owner writes on a small page, that are
  // kept resident and zeroed in place when few of them were written.
  static constexpr size_t HEAD_PAGES = 64;

  ZeroBlockPool(size_t size, size_t keep);
  ~ZeroBlockPool();
  ZeroBlockPool(const ZeroBlockPool&) = delete;
  ZeroBlockPool& operator=(const ZeroBlockPool&) = delete;

  size_t size() const { return size_; }
  // A zero-filled block, or nullptr when the system has no memory for one.
  void* take();
  void give_back(void* block);
  // A block its owner has made zero again everywhere it wrote: kept as it is when there
  // is room, else given back to the system.
  void give_back_cleared(void* block);
  // Blocks kept for the next takers.
  size_t kept() const;

 private:
  bool clear(void* block) const;

  const size_t size_;
  const size_t keep_;
  mutable std::mutex lock_;  // guards kept_
  std::vector<void*> kept_;
};

}  // namespace ketu
