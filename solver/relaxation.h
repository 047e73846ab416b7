#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace radon {

// Soil-gas pressures (Pa, relative to atmospheric) of a block of cubic cells under the slab.
// Index 1 of depth is the layer directly under the slab; width runs across the slab, length along
// it. Both models use it: the pit model calls the axes z, y, x, the mat model i, j, k.
class PressureField {
  public:
    PressureField() = default;
    PressureField(int depth, int width, int length);

    int depth() const { return depth_; }
    int width() const { return width_; }
    int length() const { return length_; }
    // The cells of the block (values() holds a few unused slots besides).
    std::size_t cellCount() const {
        return static_cast<std::size_t>(depth_) * static_cast<std::size_t>(width_) *
               static_cast<std::size_t>(length_);
    }

    // 1-based. Depth varies fastest in memory, then width, then length, but the width run of
    // each depth is shifted by that depth: the cells (d, w), (d + 1, w - 1), ... of one diagonal
    // then lie side by side, and the sweep updates them together (they do not depend on each
    // other). Go through at() and index(); values() is for filling and comparing whole fields.
    float& at(int d, int w, int l) { return values_[index(d, w, l)]; }
    float at(int d, int w, int l) const { return values_[index(d, w, l)]; }
    std::size_t index(int d, int w, int l) const {
        const std::size_t dd = static_cast<std::size_t>(d - 1);
        return dd + static_cast<std::size_t>(depth_) * (static_cast<std::size_t>(w - 1) + dd) +
               columnStride() * static_cast<std::size_t>(l - 1);
    }
    // Distance in values() between neighbours along the length.
    std::size_t columnStride() const {
        return static_cast<std::size_t>(depth_) * static_cast<std::size_t>(width_ + depth_ - 1);
    }
    std::vector<float>& values() { return values_; }
    const std::vector<float>& values() const { return values_; }

  private:
    int depth_ = 0;
    int width_ = 0;
    int length_ = 0;
    std::vector<float> values_;
};

// The cells of the layer under the slab that are held at a fixed pressure (suction pits, mats).
class TopLayerMask {
  public:
    TopLayerMask() = default;
    TopLayerMask(int width, int length)
        : width_(width), fixed_(static_cast<std::size_t>(width) * static_cast<std::size_t>(length), 0) {}
    void fix(int w, int l) { fixed_[offset(w, l)] = 1; }
    bool isFixed(int w, int l) const { return fixed_[offset(w, l)] != 0; }
    int width() const { return width_; }
    int length() const { return width_ == 0 ? 0 : static_cast<int>(fixed_.size()) / width_; }

  private:
    std::size_t offset(int w, int l) const {
        return static_cast<std::size_t>(w - 1) +
               static_cast<std::size_t>(width_) * static_cast<std::size_t>(l - 1);
    }
    int width_ = 0;
    std::vector<std::uint8_t> fixed_;
};

// One Gauss-Seidel sweep in place: depth 1 .. depth-1 outermost, then length 2 .. length-1, then
// width 2 .. width-1 innermost; cells of the mask are skipped; the sides and the bottom layer are
// never touched. A cell under the slab takes the mean of (below, width+1, width-1, length+1,
// length-1); a deeper cell that of (below, above, length+1, length-1, width-1, width+1), summed in
// that order in double and rounded to single precision when stored. Returns false when it stopped
// early because the cancel flag was raised (the field is then partly swept).
// This plain loop is the reference the fast sweep is checked against.
bool relaxSweepReference(PressureField& field, const TopLayerMask& fixed,
                         const std::atomic<bool>* cancel = nullptr);

// The sweep the models use: the same values as the reference, cell for cell. It runs on up to
// relaxationThreads() threads, as many as its own timing of earlier sweeps of the block found
// fastest (fewer on small blocks, or when other programs keep the cores busy).
bool relaxSweep(PressureField& field, const TopLayerMask& fixed, const std::atomic<bool>* cancel = nullptr);

// The fast sweep on exactly `threads` threads (at most one per inner column along the length);
// the values do not depend on the count.
bool relaxSweepThreads(PressureField& field, const TopLayerMask& fixed, const std::atomic<bool>* cancel,
                       int threads);

// Up to `sweeps` sweeps one after the other, the same values as as many calls of the reference,
// but with the threads working on several sweeps at once. afterSweep(s), when given, is called on
// the calling thread once for every sweep s (1-based in this call), after some of its cells and
// before any cell of sweep s + 1 has changed; false ends the call after sweep s. Returns the
// sweeps done, every one of them in full, or -1 when the cancel flag stopped the call (the field
// is then partly swept). Threads as for relaxSweep.
int relaxSweeps(PressureField& field, const TopLayerMask& fixed, int sweeps,
                const std::function<bool(int)>& afterSweep = nullptr,
                const std::atomic<bool>* cancel = nullptr);

// The same on exactly `threads` threads (fewer when fewer make the sweeps just as fast).
int relaxSweepsThreads(PressureField& field, const TopLayerMask& fixed, int sweeps,
                       const std::function<bool(int)>& afterSweep, const std::atomic<bool>* cancel,
                       int threads);

// The kernels the fast sweep can run: the fastest this processor has (AVX-512 where it has it,
// else AVX2), the AVX2 one (where the processor has it, else the portable one), or the portable
// one that any processor runs. The values are the same; this is for comparing them.
enum class SweepKernel { Fastest, Avx2, Portable };
void useSweepKernel(SweepKernel kernel);

// Threads the sweep may use: RADON_THREADS when it holds a positive number, else the machine's cores.
int relaxationThreads();

// The flow through one face: ((inner - outer) x faceFactor) x faceArea, each product rounded.
inline float faceFlow(float inner, float outer, float faceFactor, float faceArea) {
    const float term = static_cast<float>((static_cast<double>(inner) - outer) * faceFactor);
    return static_cast<float>(static_cast<double>(term) * faceArea);
}

// Flow in through the four sides and the bottom of the block, times 1.005.
float boundaryInflow(const PressureField& field, float faceFactor, float faceArea);

// Cells of the layer under the slab at or below the threshold (Pa).
int countTopCellsAtOrBelow(const PressureField& field, float threshold);

// The count as a share (%) of the inner cells of the layer under the slab.
float efficiencyPercent(int count, int width, int length);

}  // namespace radon
