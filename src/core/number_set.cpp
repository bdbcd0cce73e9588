#include "core/number_set.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace vx {

namespace {

constexpr unsigned kBlockBits = 4;
constexpr std::size_t kFirstSize = std::size_t{1} << kBlockBits;
// A table up to this size is kept when the set is emptied.
constexpr std::size_t kKeptSize = 1024;

}  // namespace

// Numbers are hashed in blocks of 16, whose slots lie side by side: a
// network's nodes 1, 2, 3 ... fill one cache line after another instead of
// one line each. The blocks are spread over the table by Fibonacci hashing.
std::size_t NumberSet::slot_of(int number) const {
  const std::uint32_t block = static_cast<std::uint32_t>(number) >> kBlockBits;
  const std::uint64_t spread = static_cast<std::uint32_t>(block * 0x9E3779B1u);
  return static_cast<std::size_t>(((spread >> (shift_ + kBlockBits)) << kBlockBits) |
                                  (static_cast<std::uint32_t>(number) & ((1u << kBlockBits) - 1)));
}

bool NumberSet::contains(int number) const {
  if (number == kFree) return holds_free_;
  if (used_ == 0) return false;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = slot_of(number);; i = (i + 1) & mask) {
    if (slots_[i] == number) return true;
    if (slots_[i] == kFree) return false;
  }
}

bool NumberSet::insert(int number) {
  if (number == kFree) {
    const bool added = !holds_free_;
    holds_free_ = true;
    return added;
  }
  if ((used_ + 1) * 2 > slots_.size()) grow();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = slot_of(number);; i = (i + 1) & mask) {
    if (slots_[i] == number) return false;
    if (slots_[i] == kFree) {
      slots_[i] = number;
      ++used_;
      return true;
    }
  }
}

void NumberSet::grow() {
  const std::size_t size = slots_.empty() ? kFirstSize : slots_.size() * 2;
  std::vector<int> old(size, kFree);  // may throw: nothing has changed yet
  old.swap(slots_);
  shift_ = 32u - static_cast<unsigned>(std::countr_zero(size));
  const std::size_t mask = size - 1;
  for (int number : old) {
    if (number == kFree) continue;
    std::size_t i = slot_of(number);
    while (slots_[i] != kFree) i = (i + 1) & mask;
    slots_[i] = number;
  }
}

void NumberSet::clear() {
  if (slots_.size() > kKeptSize) {
    std::vector<int>().swap(slots_);
    shift_ = 32;
  } else if (used_ != 0) {
    std::fill(slots_.begin(), slots_.end(), kFree);
  }
  used_ = 0;
  holds_free_ = false;
}

}  // namespace vx
