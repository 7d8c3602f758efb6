// A text field of fixed capacity, as the process tables keep them: assignments
// longer than the field are cut, never written past it.
#pragma once

#include <cstring>
#include <string_view>

namespace ketu {

template <size_t N>
class FixedText {
 public:
  FixedText() { data_[0] = '\0'; }
  FixedText& operator=(std::string_view text) {
    size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(data_, text.data(), n);
    data_[n] = '\0';
    return *this;
  }
  void clear() { data_[0] = '\0'; }
  const char* c_str() const { return data_; }
  std::string_view view() const { return data_; }
  bool empty() const { return data_[0] == '\0'; }
  static constexpr size_t capacity = N - 1;

 private:
  char data_[N];
};

}  // namespace ketu
