#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>

#include <fftw3.h>

namespace echo {

struct FftwFree {
  void operator()(void* p) const { fftw_free(p); }
};

// An array from FFTW's aligned allocator, freed on every exit path. Empty
// (null) until allocate() succeeds.
template <class T> class FftwArray {
public:
  FftwArray() = default;
  explicit FftwArray(std::size_t count) { allocate(count); }

  // Allocates `count` zeroed elements; false when memory is exhausted.
  bool allocate(std::size_t count) {
    data_.reset(static_cast<T*>(fftw_malloc(count * sizeof(T))));
    size_ = data_ ? count : 0;
    if (data_) {
      std::fill_n(reinterpret_cast<unsigned char*>(data_.get()), count * sizeof(T), 0);
    }
    return static_cast<bool>(data_);
  }
  void reset() {
    data_.reset();
    size_ = 0;
  }
  T* get() const { return data_.get(); }
  T& operator[](std::size_t i) const { return data_.get()[i]; }
  std::size_t size() const { return size_; }
  explicit operator bool() const { return static_cast<bool>(data_); }

private:
  std::unique_ptr<T, FftwFree> data_;
  std::size_t size_ = 0;
};

} // namespace echo
