#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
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
    std::size_t cellCount() const { return values_.size(); }

    // 1-based; depth varies fastest in memory, then width, then length.
    float& at(int d, int w, int l) { return values_[index(d, w, l)]; }
    float at(int d, int w, int l) const { return values_[index(d, w, l)]; }
    std::size_t index(int d, int w, int l) const {
        return static_cast<std::size_t>(d - 1) +
               static_cast<std::size_t>(depth_) *
                   (static_cast<std::size_t>(w - 1) +
                    static_cast<std::size_t>(width_) * static_cast<std::size_t>(l - 1));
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
bool relaxSweepReference(PressureField& field, const TopLayerMask& fixed,
                         const std::atomic<bool>* cancel = nullptr);

// The sweep the models use: the same values as the reference, cell for cell.
bool relaxSweep(PressureField& field, const TopLayerMask& fixed, const std::atomic<bool>* cancel = nullptr);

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
