// A set of int numbers for lookups that must not walk a list: open
// addressing with linear probing in a table of a power of two slots, at
// most half of them in use.
#pragma once

#include <climits>
#include <cstddef>
#include <vector>

namespace vx {

class NumberSet {
 public:
  bool contains(int number) const;
  // Adds number; false when it was there already. Growing the table may
  // throw std::bad_alloc; the set is then as it was.
  bool insert(int number);
  // Empties the set. A large table is given back, so that emptying costs
  // no more than filling did.
  void clear();
  std::size_t size() const { return used_ + (holds_free_ ? 1 : 0); }

 private:
  // The value of an empty slot; the number itself is kept in holds_free_.
  static constexpr int kFree = INT_MIN;
  std::size_t slot_of(int number) const;
  void grow();

  std::vector<int> slots_;
  unsigned shift_ = 32;  // 32 - log2 of the table size
  std::size_t used_ = 0;
  bool holds_free_ = false;
};

}  // namespace vx
