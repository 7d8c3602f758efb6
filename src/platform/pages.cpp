#include "platform/pages.h"

#include <sys/mman.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>

namespace ketu {

namespace {

size_t page_size() {
  static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

// A written page of a block that is not resident may sit in swap with its old bytes,
// and residency cannot tell it from a page never written. Swap is switched on or off
// rarely, so the answer is asked again at most once a second (the coarse clock is read
// without a system call), not at every block given back.
bool system_has_swap() {
  static std::atomic<long> checked_at{-1};
  static std::atomic<bool> has_swap{true};
  timespec now {};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  if (checked_at.load(std::memory_order_relaxed) != now.tv_sec) {
    struct sysinfo info {};
    has_swap.store(sysinfo(&info) != 0 || info.totalswap != 0, std::memory_order_relaxed);
    checked_at.store(now.tv_sec, std::memory_order_relaxed);
  }
  return has_swap.load(std::memory_order_relaxed);
}

// On a private anonymous mapping the pages dropped by MADV_DONTNEED read as zero again.
bool drop_pages(void* block, size_t size) {
  return madvise(block, size, MADV_DONTNEED) == 0;
}

}  // namespace

void* map_zero_pages(size_t size) {
  void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

void unmap_pages(void* block, size_t size) {
  if (block) munmap(block, size);
}

ZeroBlockPool::ZeroBlockPool(size_t size, size_t keep) : size_(size), keep_(keep) {
  kept_.reserve(keep);
}

ZeroBlockPool::~ZeroBlockPool() {
  for (void* block : kept_) unmap_pages(block, size_);
}

size_t ZeroBlockPool::kept() const {
  std::lock_guard guard(lock_);
  return kept_.size();
}

void* ZeroBlockPool::take() {
  {
    std::lock_guard guard(lock_);
    if (!kept_.empty()) {
      void* block = kept_.back();
      kept_.pop_back();
      return block;
    }
  }
  return map_zero_pages(size_);
}

void ZeroBlockPool::give_back(void* block) {
  if (!block) return;
  auto has_room = [&] {
    std::lock_guard guard(lock_);
    return kept_.size() < keep_;
  };
  // Cleared outside the lock: clearing is the slow part, and the block is nobody's.
  if (has_room() && clear(block)) {
    std::lock_guard guard(lock_);
    if (kept_.size() < keep_) {
      kept_.push_back(block);
      return;
    }
  }
  unmap_pages(block, size_);
}

void ZeroBlockPool::give_back_cleared(void* block) {
  if (!block) return;
  {
    std::lock_guard guard(lock_);
    if (kept_.size() < keep_) {
      kept_.push_back(block);
      return;
    }
  }
  unmap_pages(block, size_);
}

bool ZeroBlockPool::clear(void* block) const {
  if (system_has_swap()) return drop_pages(block, size_);
  const size_t page = page_size();
  char* bytes = static_cast<char*>(block);
  const size_t pages = (size_ + page - 1) / page;
  const size_t head_pages = std::min(HEAD_PAGES, pages);
  const size_t head = std::min(size_, head_pages * page);
  // Residency of the whole block, in one call: a tail that was never written is left
  // alone. Dropping pages that are resident interrupts every processor that runs one of
  // the process's threads, and the request threads would queue on it.
  thread_local std::vector<unsigned char> resident;
  resident.resize(pages);
  if (mincore(block, size_, resident.data()) != 0) return drop_pages(block, size_);
  const bool tail_written = std::any_of(resident.begin() + head_pages, resident.end(),
                                        [](unsigned char r) { return r & 1; });
  if (tail_written && !drop_pages(bytes + head, size_ - head)) return false;
  size_t written = 0;
  for (size_t i = 0; i < head_pages; ++i) written += resident[i] & 1;
  if (written > MAX_ZEROED_PAGES) return drop_pages(block, head);
  for (size_t i = 0; i < head_pages; ++i)
    if (resident[i] & 1) std::memset(bytes + i * page, 0, std::min(page, head - i * page));
  return true;
}

}  // namespace ketu
