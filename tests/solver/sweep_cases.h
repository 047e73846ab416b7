#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "solver/relaxation.h"

namespace radon::testing {

// A block with its fixed cells, as one of the models would set it up.
struct SweepCase {
    int depth = 0, width = 0, length = 0;
    std::vector<std::pair<int, int>> fixedCells;  // (width, length) under the slab
    float fixedPressure = -400;

    TopLayerMask mask() const {
        TopLayerMask m(width, length);
        for (const auto& [w, l] : fixedCells) m.fix(w, l);
        return m;
    }
    // All zero but the fixed cells, as at the start of a run.
    PressureField initialField() const {
        PressureField field(depth, width, length);
        for (const auto& [w, l] : fixedCells) field.at(1, w, l) = fixedPressure;
        return field;
    }
};

// The kernels of the fast sweep, each with a name for the tests that run them all.
inline const auto kSweepKernels =
    ::testing::Values(SweepKernel::Fastest, SweepKernel::Avx2, SweepKernel::Portable);

// Names "7threads_Avx2" for the (threads, kernel) parameters of a test.
inline std::string threadsAndKernelName(const ::testing::TestParamInfo<std::tuple<int, SweepKernel>>& info) {
    const SweepKernel kernel = std::get<1>(info.param);
    const char* name = kernel == SweepKernel::Fastest ? "Fastest"
                       : kernel == SweepKernel::Avx2  ? "Avx2"
                                                      : "Portable";
    return std::to_string(std::get<0>(info.param)) + "threads_" + name;
}

inline bool sameBits(const PressureField& a, const PressureField& b) {
    return a.values().size() == b.values().size() &&
           std::memcmp(a.values().data(), b.values().data(), a.values().size() * sizeof(float)) == 0;
}

// Odd and even sizes from the smallest block with inner cells up to a few dozen cells.
inline SweepCase randomBlock(std::mt19937& random) {
    SweepCase c;
    c.depth = std::uniform_int_distribution<int>(2, 11)(random);
    c.width = std::uniform_int_distribution<int>(4, 23)(random);
    c.length = std::uniform_int_distribution<int>(4, 23)(random);
    return c;
}

// 1 to 3 suction pits anywhere a pit may lie (2 .. size - 2), often on the edges of that range.
inline SweepCase randomPitCase(std::mt19937& random) {
    SweepCase c = randomBlock(random);
    auto place = [&random](int size) {
        const int choice = std::uniform_int_distribution<int>(0, 3)(random);
        if (choice == 0) return 2;
        if (choice == 1) return size - 2;
        return std::uniform_int_distribution<int>(2, size - 2)(random);
    };
    const int pits = std::uniform_int_distribution<int>(1, 3)(random);
    for (int i = 0; i < pits; ++i) c.fixedCells.emplace_back(place(c.width), place(c.length));
    return c;
}

// One or two mats, axial (along the length) or transversal, reaching the edges of the inner cells
// at times and crossing each other at times.
inline SweepCase randomMatCase(std::mt19937& random) {
    SweepCase c = randomBlock(random);
    const int mats = std::uniform_int_distribution<int>(1, 2)(random);
    for (int m = 0; m < mats; ++m) {
        const bool axial = std::uniform_int_distribution<int>(0, 1)(random) == 1;
        const int across = axial ? c.width : c.length, along = axial ? c.length : c.width;
        const int at = std::uniform_int_distribution<int>(1, across)(random);
        const int first = std::uniform_int_distribution<int>(1, along)(random);
        const int last = std::uniform_int_distribution<int>(first, along)(random);
        for (int i = first; i <= last; ++i) c.fixedCells.emplace_back(axial ? at : i, axial ? i : at);
    }
    return c;
}

// Any values at all, boundary cells included: zeros of both signs, subnormals, large and small.
inline void fillRandomly(PressureField& field, std::mt19937& random) {
    std::uniform_real_distribution<float> pressure(-1000.0f, 1000.0f);
    std::uniform_int_distribution<int> kind(0, 9);
    for (int l = 1; l <= field.length(); ++l)
        for (int w = 1; w <= field.width(); ++w)
            for (int d = 1; d <= field.depth(); ++d) {
                float value = pressure(random);
                switch (kind(random)) {
                    case 0:
                        value = 0.0f;
                        break;
                    case 1:
                        value = -0.0f;
                        break;
                    case 2:
                        value *= 1e-42f;
                        break;
                    case 3:
                        value *= 1e30f;
                        break;
                    default:
                        break;
                }
                field.at(d, w, l) = value;
            }
}

}  // namespace radon::testing
