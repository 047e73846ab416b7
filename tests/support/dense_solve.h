#pragma once

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace radon::testing {

// A dense n x n system solved by Gaussian elimination with partial pivoting: the reference the
// iterative solves are held to on small grids. `matrix` is row-major.
inline std::vector<double> denseSolve(std::vector<double> matrix, std::vector<double> rhs) {
    const std::size_t n = rhs.size();
    for (std::size_t col = 0; col < n; ++col) {
        std::size_t pivot = col;
        for (std::size_t row = col + 1; row < n; ++row)
            if (std::fabs(matrix[row * n + col]) > std::fabs(matrix[pivot * n + col])) pivot = row;
        if (pivot != col) {
            for (std::size_t k = 0; k < n; ++k) std::swap(matrix[col * n + k], matrix[pivot * n + k]);
            std::swap(rhs[col], rhs[pivot]);
        }
        for (std::size_t row = col + 1; row < n; ++row) {
            const double factor = matrix[row * n + col] / matrix[col * n + col];
            if (factor == 0) continue;
            for (std::size_t k = col; k < n; ++k) matrix[row * n + k] -= factor * matrix[col * n + k];
            rhs[row] -= factor * rhs[col];
        }
    }
    std::vector<double> x(n);
    for (std::size_t i = n; i-- > 0;) {
        double sum = rhs[i];
        for (std::size_t k = i + 1; k < n; ++k) sum -= matrix[i * n + k] * x[k];
        x[i] = sum / matrix[i * n + i];
    }
    return x;
}

}  // namespace radon::testing
