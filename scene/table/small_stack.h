// A last-in first-out stack that keeps its first N elements inside itself, so walks over
// ordinary scene hierarchies need no heap; deeper ones spill over into a vector.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

template <typename T, std::size_t N>
class SmallStack {
 public:
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  void push(const T& value) {
    if (size_ < N)
      inline_[size_] = value;
    else
      spill_.push_back(value);
    ++size_;
  }
  T& top() { return size_ <= N ? inline_[size_ - 1] : spill_.back(); }
  void pop() {
    if (size_ > N) spill_.pop_back();
    --size_;
  }

 private:
  std::array<T, N> inline_;
  std::vector<T> spill_;
  std::size_t size_ = 0;
};
