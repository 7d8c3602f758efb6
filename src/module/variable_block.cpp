#include "module/variable_block.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace ketu {

namespace {
struct KeptBlocks {
  std::mutex lock;
  std::vector<void*> blocks;
};
KeptBlocks& kept_blocks() {
  static auto* kept = new KeptBlocks;  // never destroyed: blocks may be given back at exit
  return *kept;
}
}  // namespace

void* VariableBlock::operator new(size_t size) {
  KeptBlocks& k = kept_blocks();
  {
    std::lock_guard guard(k.lock);
    if (!k.blocks.empty()) {
      void* block = k.blocks.back();
      k.blocks.pop_back();
      return block;
    }
  }
  return ::operator new(size);
}

void VariableBlock::operator delete(void* block) {
  if (!block) return;
  KeptBlocks& k = kept_blocks();
  {
    std::lock_guard guard(k.lock);
    if (k.blocks.size() < KEPT_BLOCKS) {
      k.blocks.push_back(block);
      return;
    }
  }
  ::operator delete(block);
}

VariableBlock::Append VariableBlock::append(std::string_view name, std::string_view value) {
  const long name_start = names_end + 1, value_start = values_end + 1;
  if (last_index + 1 >= MAXVARS) return Append::names_full;
  if (name_start + static_cast<long>(name.size()) + 1 > MVARS) return Append::names_full;
  if (value_start + static_cast<long>(value.size()) + 1 > MVARV) return Append::values_full;
  ++last_index;
  name_offset[last_index] = static_cast<int32_t>(name_start);
  value_offset[last_index] = static_cast<int32_t>(value_start);
  std::memcpy(names + name_start, name.data(), name.size());
  names[name_start + name.size()] = '\0';
  std::memcpy(values + value_start, value.data(), value.size());
  values[value_start + value.size()] = '\0';
  names_end = static_cast<int32_t>(name_start + name.size());
  values_end = static_cast<int32_t>(value_start + value.size());
  return Append::ok;
}

std::string_view VariableBlock::lookup(std::string_view name) const {
  for (int i = 0; i <= last_index; ++i) {
    if (name_at(i).substr(0, MAX_LOOKUP_NAME) == name)
      return value_at(i).substr(0, MAX_LOOKUP_VALUE);
  }
  return {};
}

}  // namespace ketu
