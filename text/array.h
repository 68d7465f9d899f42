#pragma once
/// A run-long array of 4-byte integers or doubles. Its memory comes zeroed
/// from calloc, so the system hands out pages only as values are stored:
/// a huge count costs nothing until its values arrive. A list read back
/// from a file is sized by the values its record holds, not by the count
/// before it: it is made `unallocated`, its memory taken only if its
/// elements are ever used.

#include <sys/mman.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "text/stop.h"

namespace textio {

template <class T>
class Array {
 public:
  Array() = default;
  /// No elements when count is 0 or less; stops the run (status 1) when
  /// the memory cannot be had.
  explicit Array(std::int32_t count) {
    if (count <= 0) return;
    size_ = static_cast<std::size_t>(count);
    allocate();
  }
  /// count elements whose memory is taken when they are first used.
  static Array unallocated(std::int32_t count) {
    Array a;
    if (count > 0) a.size_ = static_cast<std::size_t>(count);
    return a;
  }
  std::span<T> span() {
    allocate();
    return {data_.get(), size_};
  }
  std::span<const T> span() const {
    allocate();
    return {data_.get(), size_};
  }
  std::size_t size() const { return size_; }
  /// Keeps the first n elements (n at most size()) and gives the rest of
  /// the memory back: for a list read before its length was known.
  void shrink(std::size_t n) {
    if (n >= size_) return;
    if (!data_) {
      size_ = n;  // nothing taken yet
      return;
    }
    if (n == 0) {
      data_.reset();
    } else if (void* p = std::realloc(data_.get(), n * sizeof(T)); p != nullptr) {
      (void)data_.release();
      data_.reset(static_cast<T*>(p));
    }
    size_ = n;
  }

 private:
  struct Free {
    void operator()(T* p) const { std::free(p); }
  };
  /// Takes the memory of size_ elements, once; stops the run (status 1)
  /// when it cannot be had.
  void allocate() const {
    if (data_ || size_ == 0) return;
    errno = 0;
    void* p = std::calloc(size_, sizeof(T));
    if (p == nullptr) stop_out_of_memory(Cause::no_memory_for_array, errno != 0 ? errno : ENOMEM);
    data_.reset(static_cast<T*>(p));
    ask_for_large_pages(p, size_ * sizeof(T));
  }
  /// A long list's values are stored one after another from the start: in
  /// pages of 2 MiB where the system gives them (transparent huge pages in
  /// "madvise" mode), a million values cost 4 page faults rather than about
  /// 2,000. Still taken only as values are stored; only a hint, which the
  /// system may decline.
  static void ask_for_large_pages(void* p, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr std::size_t kLarge = std::size_t{2} << 20;
    if (bytes < 2 * kLarge) return;
    const auto from = (reinterpret_cast<std::uintptr_t>(p) + kLarge - 1) & ~(kLarge - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(kLarge - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
  }
  mutable std::unique_ptr<T, Free> data_;
  std::size_t size_ = 0;
};

}  // namespace textio
