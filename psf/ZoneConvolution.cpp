#include "psf/ZoneConvolution.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include <fftw3.h>

#include "propagation/FftwArray.h"

namespace echo {
namespace {

struct FftwPlanDestroy {
  void operator()(fftw_plan_s* plan) const { fftw_destroy_plan(plan); }
};
using FftwPlan = std::unique_ptr<fftw_plan_s, FftwPlanDestroy>;

// Smallest length of at least n whose only prime factors are 2, 3, 5 and 7,
// the lengths FFTW transforms fastest.
int fftLength(int n) {
  for (int length = std::max(n, 1);; ++length) {
    int rest = length;
    for (const int factor : {2, 3, 5, 7}) {
      while (rest % factor == 0) {
        rest /= factor;
      }
    }
    if (rest == 1) {
      return length;
    }
  }
}

// Linear 2-D convolution by zero-padded real FFTs. The arrays and plans are
// made once for a padded size and reused for every zone of that size.
class FftConvolver {
public:
  // Arrays and plans for outputs of up to rows x columns; false when they
  // cannot be had.
  bool prepare(int rows, int columns) {
    const int paddedRows = fftLength(rows);
    const int paddedColumns = fftLength(columns);
    if (paddedRows == rows_ && paddedColumns == columns_) {
      return true;
    }
    release();
    const auto reals =
        static_cast<std::size_t>(paddedRows) * static_cast<std::size_t>(paddedColumns);
    const auto spectra =
        static_cast<std::size_t>(paddedRows) * static_cast<std::size_t>(paddedColumns / 2 + 1);
    if (!image_.allocate(reals) || !kernel_.allocate(reals) || !imageSpectrum_.allocate(spectra) ||
        !kernelSpectrum_.allocate(spectra)) {
      release();
      return false;
    }
    forwardImage_.reset(fftw_plan_dft_r2c_2d(paddedRows, paddedColumns, image_.get(),
                                             imageSpectrum_.get(), FFTW_ESTIMATE));
    forwardKernel_.reset(fftw_plan_dft_r2c_2d(paddedRows, paddedColumns, kernel_.get(),
                                              kernelSpectrum_.get(), FFTW_ESTIMATE));
    inverse_.reset(fftw_plan_dft_c2r_2d(paddedRows, paddedColumns, imageSpectrum_.get(),
                                        image_.get(), FFTW_ESTIMATE));
    if (!forwardImage_ || !forwardKernel_ || !inverse_) {
      release();
      return false;
    }
    rows_ = paddedRows;
    columns_ = paddedColumns;
    return true;
  }

  // output (rows x columns, row-major) = full convolution of the two inputs;
  // prepare() has been called for at least that output size.
  void convolve(const PointSpreadFunction& map, const PointSpreadFunction& psf, int rows,
                int columns, float* output) {
    load(map, image_.get());
    load(psf, kernel_.get());
    fftw_execute(forwardImage_.get());
    fftw_execute(forwardKernel_.get());
    // The transforms are unnormalised: the round trip scales by the array size.
    const double scale = 1.0 / (static_cast<double>(rows_) * static_cast<double>(columns_));
    for (std::size_t k = 0; k < imageSpectrum_.size(); ++k) {
      const double re = imageSpectrum_[k][0];
      const double im = imageSpectrum_[k][1];
      const double kre = kernelSpectrum_[k][0];
      const double kim = kernelSpectrum_[k][1];
      imageSpectrum_[k][0] = (re * kre - im * kim) * scale;
      imageSpectrum_[k][1] = (re * kim + im * kre) * scale;
    }
    fftw_execute(inverse_.get());
    for (int row = 0; row < rows; ++row) {
      const double* source = image_.get() + static_cast<std::size_t>(row) * columns_;
      float* target = output + static_cast<std::size_t>(row) * static_cast<std::size_t>(columns);
      for (int column = 0; column < columns; ++column) {
        target[column] = static_cast<float>(source[column]);
      }
    }
  }

private:
  // Copies a record into the top-left corner of a zeroed padded array.
  void load(const PointSpreadFunction& values, double* padded) const {
    std::fill_n(padded, static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_), 0.0);
    for (std::int32_t row = 0; row < values.height; ++row) {
      const float* source = values.data.data() +
                            static_cast<std::size_t>(row) * static_cast<std::size_t>(values.width);
      std::copy_n(source, values.width, padded + static_cast<std::size_t>(row) * columns_);
    }
  }

  void release() {
    forwardImage_.reset();
    forwardKernel_.reset();
    inverse_.reset();
    image_.reset();
    kernel_.reset();
    imageSpectrum_.reset();
    kernelSpectrum_.reset();
    rows_ = 0;
    columns_ = 0;
  }

  FftwArray<double> image_;
  FftwArray<double> kernel_;
  FftwArray<fftw_complex> imageSpectrum_;
  FftwArray<fftw_complex> kernelSpectrum_;
  // Declared after the arrays they transform, so that they are destroyed first.
  FftwPlan forwardImage_;
  FftwPlan forwardKernel_;
  FftwPlan inverse_;
  int rows_ = 0;
  int columns_ = 0;
};

bool holdsValues(const PointSpreadFunction& record) {
  return record.width > 0 && record.height > 0 &&
         record.data.size() >=
             static_cast<std::size_t>(record.width) * static_cast<std::size_t>(record.height);
}

} // namespace

ErrorCode convolveZones(const std::vector<PointSpreadFunction>& zoneMaps,
                        const std::vector<PointSpreadFunction>& psfs,
                        std::vector<PointSpreadFunction>& zoneImages) {
  zoneImages.resize(zoneMaps.size());
  FftConvolver convolver;
  for (std::size_t i = 0; i < zoneMaps.size(); ++i) {
    const PointSpreadFunction& map = zoneMaps[i];
    PointSpreadFunction& image = zoneImages[i];
    image.data.clear();
    image.xAxis.clear();
    image.zAxis.clear();
    image.width = 0;
    image.height = 0;
    if (i >= psfs.size() || !holdsValues(map) || !holdsValues(psfs[i])) {
      continue;
    }
    const PointSpreadFunction& psf = psfs[i];
    const std::int32_t rows = map.height + psf.height - 1;
    const std::int32_t columns = map.width + psf.width - 1;
    if (!convolver.prepare(rows, columns)) {
      return kOutOfMemory;
    }
    image.data.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
    image.width = rows;
    image.height = columns;
    convolver.convolve(map, psf, rows, columns, image.data.data());
  }
  return kSuccess;
}

} // namespace echo
