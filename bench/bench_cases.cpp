#include "bench/bench_cases.h"

#include <cmath>
#include <cstdlib>

namespace radon::bench {

namespace {

constexpr float kPermeability = 6e-07f;  // cm2, both models' default
constexpr float kAirViscosity = 0.00018f;
constexpr float kCmPerFoot = 30.48f;

float stored(double value) {
    return static_cast<float>(value);
}

// Feet to a cell count or index: the whole part of |feet| x 30.48 / cell size.
int cells(float feet, float cellSize) {
    return static_cast<int>(stored(std::fabs(static_cast<double>(feet)) * kCmPerFoot / cellSize));
}

void setFlowConstants(BenchCase& c, float cellSize) {
    c.faceArea = stored(static_cast<double>(cellSize) * cellSize);
    const float mobility = stored(static_cast<double>(kPermeability) / kAirViscosity);
    c.faceFactor = stored(static_cast<double>(mobility) / cellSize);
}

// The three face flows of one mat cell added to a run's sum: below, then across the mat.
float addMatCell(const BenchCase& c, const PressureField& p, float sum, int j, int k) {
    const float cell = p.at(1, j, k);
    const float below = faceFlow(cell, p.at(2, j, k), c.faceFactor, c.faceArea);
    const float first =
        faceFlow(cell, c.axial ? p.at(1, j + 1, k) : p.at(1, j, k + 1), c.faceFactor, c.faceArea);
    const float second =
        faceFlow(cell, c.axial ? p.at(1, j - 1, k) : p.at(1, j, k - 1), c.faceFactor, c.faceArea);
    return stored(static_cast<double>(sum) + below + first + second);
}

}  // namespace

TopLayerMask BenchCase::mask() const {
    TopLayerMask m(width, length);
    if (matModel) {
        for (int k = kFirst; k <= kLast; ++k)
            for (int j = jFirst; j <= jLast; ++j) m.fix(j, k);
    } else {
        m.fix(suctionRow, suctionColumn);
    }
    return m;
}

void BenchCase::initialise(PressureField& field) const {
    field = PressureField(depth, width, length);
    if (matModel) {
        for (int k = kFirst; k <= kLast; ++k)
            for (int j = jFirst; j <= jLast; ++j) field.at(1, j, k) = fixedPressure;
    } else {
        field.at(1, suctionRow, suctionColumn) = fixedPressure;
    }
}

float BenchCase::flowOut(const PressureField& p) const {
    if (!matModel) {
        const int iy = suctionRow, ix = suctionColumn;
        const float s = p.at(1, iy, ix);
        const double sum = static_cast<double>(faceFlow(s, p.at(2, iy, ix), faceFactor, faceArea)) +
                           faceFlow(s, p.at(1, iy + 1, ix), faceFactor, faceArea) +
                           faceFlow(s, p.at(1, iy - 1, ix), faceFactor, faceArea) +
                           faceFlow(s, p.at(1, iy, ix + 1), faceFactor, faceArea) +
                           faceFlow(s, p.at(1, iy, ix - 1), faceFactor, faceArea);
        return stored(sum);
    }
    const float middle = addMatCell(*this, p, 0.0f, jMid, kMid);
    float upper = 0, lower = 0;
    if (axial) {
        for (int k = kMid + 1; k <= kLast; ++k) upper = addMatCell(*this, p, upper, jMid, k);
        for (int k = kFirst; k <= kMid - 1; ++k) lower = addMatCell(*this, p, lower, jMid, k);
    } else {
        for (int j = jMid + 1; j <= jLast; ++j) upper = addMatCell(*this, p, upper, j, kMid);
        for (int j = jFirst; j <= jMid - 1; ++j) lower = addMatCell(*this, p, lower, j, kMid);
    }
    return stored(static_cast<double>(middle) + upper + lower);
}

bool BenchCase::stops(float flowIn, float out) const {
    return matModel ? out > flowIn : flowIn < out;
}

BenchCase pitCase(const std::string& name, float slabLength, float slabWidth, float pitRadius, float x,
                  float y, float suction) {
    BenchCase c;
    c.name = name;
    const float cellSize = stored(std::pow(static_cast<double>(pitRadius) * pitRadius * 6.28318f / 5, 0.5));
    setFlowConstants(c, cellSize);
    c.fixedPressure = -suction;
    c.depth = static_cast<int>(
        stored(std::fabs(static_cast<double>(slabWidth)) / (static_cast<double>(cellSize) * 2) * kCmPerFoot));
    c.width = cells(slabWidth, cellSize);
    c.length = cells(slabLength, cellSize);
    c.suctionRow = cells(y, cellSize);
    c.suctionColumn = cells(x, cellSize);
    return c;
}

BenchCase axialMatCase(const std::string& name, float slabLength, float slabWidth, float matWidth,
                       float matLength, float distance, float suction) {
    BenchCase c;
    c.name = name;
    c.matModel = true;
    const float cellSize = matWidth;
    setFlowConstants(c, cellSize);
    c.fixedPressure = -suction;
    c.depth = static_cast<int>(
        stored(std::fabs(static_cast<double>(slabWidth)) / (static_cast<double>(cellSize) * 2) * kCmPerFoot));
    c.width = cells(slabWidth, cellSize);
    c.length = cells(slabLength, cellSize);
    const float x1 = stored((static_cast<double>(slabLength) - matLength) / 2);
    const float x2 = stored(static_cast<double>(x1) + matLength);
    c.kFirst = cells(x1, cellSize);
    c.kLast = cells(x2, cellSize);
    c.jFirst = c.jLast = cells(distance, cellSize);
    c.kMid = (c.kLast - c.kFirst + 1) / 2 + c.kFirst;
    c.jMid = (c.jLast - c.jFirst + 1) / 2 + c.jFirst;
    return c;
}

std::vector<BenchCase> standardCases() {
    return {
        pitCase("pit, defaults (50 ft, 46 cm pit)", 50, 50, 46, 25, 25, 400),
        pitCase("pit, 75 ft x 75 ft, 30 cm pit", 75, 75, 30, 37.5f, 37.5f, 400),
        axialMatCase("mat, defaults (50 ft, 48 cm mat)", 50, 50, 48, 25, 20, 400),
        axialMatCase("mat, 100 ft x 100 ft, 30 cm mat", 100, 100, 30, 50, 40, 400),
    };
}

}  // namespace radon::bench
