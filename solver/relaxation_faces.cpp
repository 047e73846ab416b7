// The flow in through the open faces of the block and the count under the slab. Both read only
// cells on the faces, but those lie far apart in memory (the field keeps depth runs together), so
// on a large block all threads fetch them at once; the face sums themselves are then taken on one
// thread, term after term in their fixed order, since each step rounds the one before.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <vector>

#include "solver/relaxation.h"
#include "solver/relaxation_pool.h"
#include "solver/relaxation_threads.h"

namespace radon {

namespace {

constexpr float kInflowFactor = 1.005f;

// One face group's running sum: term x faceArea + sum, rounded at every step.
class FaceSum {
  public:
    explicit FaceSum(float faceArea) : faceArea_(faceArea) {}
    void add(float term) { sum_ = static_cast<float>(static_cast<double>(term) * faceArea_ + sum_); }
    float sum() const { return sum_; }

  private:
    float faceArea_;
    float sum_ = 0;
};

// The five groups added in order, times 1.005.
float total(const FaceSum& farEnd, const FaceSum& nearEnd, const FaceSum& farSide, const FaceSum& nearSide,
            const FaceSum& bottom) {
    const double sum =
        static_cast<double>(farEnd.sum()) + nearEnd.sum() + farSide.sum() + nearSide.sum() + bottom.sum();
    return static_cast<float>(sum * kInflowFactor);
}

// The face terms (inner - outer) x faceFactor of a block, each group in the order of its sum.
// Ends: depth 1 .. depth-1, then width 2 .. width-1. Sides: length 2 .. length-1, then depth
// 1 .. depth-1. Bottom: length 2 .. length-1, then width 2 .. width-1.
struct FaceTerms {
    int depth = 0, width = 0, length = 0;
    std::size_t endTerms = 0, sideTerms = 0, bottomTerms = 0;
    std::vector<float> farEnd, nearEnd, farSide, nearSide, bottom;

    void sizeFor(const PressureField& p) {
        depth = p.depth();
        width = p.width();
        length = p.length();
        const std::size_t layers = depth >= 2 ? static_cast<std::size_t>(depth - 1) : 0;
        const std::size_t across = width >= 3 ? static_cast<std::size_t>(width - 2) : 0;
        const std::size_t along = length >= 3 ? static_cast<std::size_t>(length - 2) : 0;
        endTerms = length >= 2 ? layers * across : 0;
        sideTerms = width >= 2 ? along * layers : 0;
        bottomTerms = layers * along * across > 0 ? along * across : 0;
        for (auto* terms : {&farEnd, &nearEnd}) terms->resize(endTerms);
        for (auto* terms : {&farSide, &nearSide}) terms->resize(sideTerms);
        bottom.resize(bottomTerms);
    }
};

float faceTerm(float inner, float outer, float faceFactor) {
    return static_cast<float>((static_cast<double>(inner) - outer) * faceFactor);
}

// The terms of the ends at depths dFirst .. dLast, and of the sides and the bottom at lengths
// lFirst .. lLast.
void collectTerms(const PressureField& p, float faceFactor, FaceTerms& t, int dFirst, int dLast, int lFirst,
                  int lLast) {
    const int nd = t.depth, nw = t.width, nl = t.length;
    if (t.endTerms > 0) {
        for (int d = dFirst; d <= dLast; ++d) {
            std::size_t i = static_cast<std::size_t>(d - 1) * static_cast<std::size_t>(nw - 2);
            for (int w = 2; w <= nw - 1; ++w, ++i) {
                t.farEnd[i] = faceTerm(p.at(d, w, nl - 1), p.at(d, w, nl), faceFactor);
                t.nearEnd[i] = faceTerm(p.at(d, w, 2), p.at(d, w, 1), faceFactor);
            }
        }
    }
    if (t.sideTerms > 0) {
        for (int l = lFirst; l <= lLast; ++l) {
            std::size_t i = static_cast<std::size_t>(l - 2) * static_cast<std::size_t>(nd - 1);
            for (int d = 1; d <= nd - 1; ++d, ++i) {
                t.farSide[i] = faceTerm(p.at(d, nw - 1, l), p.at(d, nw, l), faceFactor);
                t.nearSide[i] = faceTerm(p.at(d, 2, l), p.at(d, 1, l), faceFactor);
            }
        }
    }
    if (t.bottomTerms > 0) {
        for (int l = lFirst; l <= lLast; ++l) {
            std::size_t i = static_cast<std::size_t>(l - 2) * static_cast<std::size_t>(nw - 2);
            for (int w = 2; w <= nw - 1; ++w, ++i)
                t.bottom[i] = faceTerm(p.at(nd - 1, w, l), p.at(nd, w, l), faceFactor);
        }
    }
}

// The sums of the four sides of the block, advanced side by side so that their rounding steps overlap.
struct SideSums {
    FaceSum farEnd, nearEnd, farSide, nearSide;
};

SideSums sumSides(const FaceTerms& t, float faceArea) {
    SideSums sums{FaceSum(faceArea), FaceSum(faceArea), FaceSum(faceArea), FaceSum(faceArea)};
    const std::size_t longest = std::max(t.endTerms, t.sideTerms);
    for (std::size_t i = 0; i < longest; ++i) {
        if (i < t.endTerms) {
            sums.farEnd.add(t.farEnd[i]);
            sums.nearEnd.add(t.nearEnd[i]);
        }
        if (i < t.sideTerms) {
            sums.farSide.add(t.farSide[i]);
            sums.nearSide.add(t.nearSide[i]);
        }
    }
    return sums;
}

FaceSum sumBottom(const FaceTerms& t, float faceArea) {
    FaceSum bottom(faceArea);
    for (std::size_t i = 0; i < t.bottomTerms; ++i) bottom.add(t.bottom[i]);
    return bottom;
}

// The cells of a face group in their order: outer index first .. last, inner index first .. last.
class FaceWalk {
  public:
    FaceWalk(int outerFirst, int outerLast, int innerFirst, int innerLast)
        : outer_(innerFirst > innerLast ? outerLast + 1 : outerFirst),
          inner_(innerFirst),
          outerLast_(outerLast),
          innerFirst_(innerFirst),
          innerLast_(innerLast) {}
    bool done() const { return outer_ > outerLast_; }
    int outer() const { return outer_; }
    int inner() const { return inner_; }
    void next() {
        if (++inner_ > innerLast_) {
            inner_ = innerFirst_;
            ++outer_;
        }
    }

  private:
    int outer_, inner_;
    int outerLast_, innerFirst_, innerLast_;
};

// On one thread: the cells are read as the sums go, so that fetching them overlaps the rounding
// steps. The same groups, orders and sums as collectTerms, sumSides and sumBottom.
float inflowOnOneThread(const PressureField& p, float faceFactor, float faceArea) {
    const int nd = p.depth(), nw = p.width(), nl = p.length();
    FaceSum farEnd(faceArea), nearEnd(faceArea), farSide(faceArea), nearSide(faceArea), bottom(faceArea);
    FaceWalk ends(1, nd - 1, 2, nw - 1);   // depth, then width
    FaceWalk sides(2, nl - 1, 1, nd - 1);  // length, then depth
    FaceWalk floor(2, nl - 1, 2, nw - 1);  // length, then width
    if (nl < 2) ends = FaceWalk(1, 0, 1, 0);
    if (nw < 2) sides = FaceWalk(1, 0, 1, 0);
    if (nd < 2) floor = FaceWalk(1, 0, 1, 0);
    while (!ends.done() || !sides.done() || !floor.done()) {
        if (!floor.done()) {
            const int l = floor.outer(), w = floor.inner();
            bottom.add(faceTerm(p.at(nd - 1, w, l), p.at(nd, w, l), faceFactor));
            floor.next();
        }
        if (!ends.done()) {
            const int d = ends.outer(), w = ends.inner();
            farEnd.add(faceTerm(p.at(d, w, nl - 1), p.at(d, w, nl), faceFactor));
            nearEnd.add(faceTerm(p.at(d, w, 2), p.at(d, w, 1), faceFactor));
            ends.next();
        }
        if (!sides.done()) {
            const int l = sides.outer(), d = sides.inner();
            farSide.add(faceTerm(p.at(d, nw - 1, l), p.at(d, nw, l), faceFactor));
            nearSide.add(faceTerm(p.at(d, 2, l), p.at(d, 1, l), faceFactor));
            sides.next();
        }
    }
    return total(farEnd, nearEnd, farSide, nearSide, bottom);
}

// Part `part` of `parts` near-equal parts of first .. last.
std::pair<int, int> share(int first, int last, int part, int parts) {
    const long long count = std::max(0, last - first + 1);
    return {first + static_cast<int>(count * part / parts),
            first + static_cast<int>(count * (part + 1) / parts) - 1};
}

int countColumns(const PressureField& p, float threshold, int lFirst, int lLast) {
    int count = 0;
    for (int l = lFirst; l <= lLast; ++l)
        for (int w = 1; w <= p.width(); ++w)
            if (p.at(1, w, l) <= threshold) ++count;
    return count;
}

// As many threads as the sweep before used (or as suit the block if none did).
int threadsOfSweeps(const PressureField& p) {
    return WorkerPool::shared().reserve(ThreadChoice::ofThisThread().threadsOfLastSweep(p.cellCount()));
}

// Whether a flow balance fetches the faces on the sweeps' threads or on its own. Many threads
// fetch a large block's faces faster, but on a busy machine a balance that waits for threads that
// have lost their cores takes milliseconds where one thread takes tens of microseconds. So both are
// timed on the run's own balances, the faster is kept, and the other is timed again now and then.
class FaceThreads {
  public:
    static FaceThreads& ofThisThread() {
        thread_local FaceThreads choice;
        return choice;
    }

    int forBalance(const PressureField& p) {
        const int many = threadsOfSweeps(p);
        if (p.cellCount() != cells_) *this = FaceThreads(p.cellCount());
        ++balances_;
        if (many == 1) {
            usedMany_ = false;
        } else if (manySeconds_ == 0 || oneSeconds_ == 0) {
            usedMany_ = manySeconds_ == 0;  // the sweeps' threads first, then one
        } else {
            usedMany_ = manySeconds_ <= oneSeconds_;
            if (balances_ % kRetryEvery == 0) usedMany_ = !usedMany_;
        }
        return usedMany_ ? many : 1;
    }

    void took(double seconds) {
        double& kept = usedMany_ ? manySeconds_ : oneSeconds_;
        kept = kept == 0 ? seconds : (1 - kNewTimeWeight) * kept + kNewTimeWeight * seconds;
    }

    // For other work on the faces: the threads the balances found faster.
    int forOtherWork(const PressureField& p) const {
        return p.cellCount() == cells_ && oneSeconds_ > 0 && oneSeconds_ < manySeconds_ ? 1
                                                                                        : threadsOfSweeps(p);
    }

  private:
    FaceThreads() = default;
    explicit FaceThreads(std::size_t cells) : cells_(cells) {}

    static constexpr int kRetryEvery = 16;
    static constexpr double kNewTimeWeight = 0.25;

    std::size_t cells_ = 0;
    long long balances_ = 0;
    bool usedMany_ = true;
    double oneSeconds_ = 0, manySeconds_ = 0;
};

float inflowOnThreads(const PressureField& p, float faceFactor, float faceArea, int threads) {
    WorkerPool& pool = WorkerPool::shared();
    if (threads == 1 || pool.reserve(2) < 2) return inflowOnOneThread(p, faceFactor, faceArea);
    thread_local FaceTerms scratch;  // kept from call to call: a run asks for the same sizes each sweep
    FaceTerms& terms = scratch;      // the workers fill this thread's copy
    terms.sizeFor(p);
    const int nd = p.depth(), nl = p.length();
    pool.run(threads, [&](int part) {
        const auto [dFirst, dLast] = share(1, nd - 1, part, threads);
        const auto [lFirst, lLast] = share(2, nl - 1, part, threads);
        collectTerms(p, faceFactor, terms, dFirst, dLast, lFirst, lLast);
    });
    // The bottom is the longest sum; the four sides go along beside it on a second thread.
    FaceSum bottom(faceArea);
    SideSums sides{FaceSum(faceArea), FaceSum(faceArea), FaceSum(faceArea), FaceSum(faceArea)};
    pool.run(2, [&](int part) {
        if (part == 0) {
            bottom = sumBottom(terms, faceArea);
        } else {
            sides = sumSides(terms, faceArea);
        }
    });
    return total(sides.farEnd, sides.nearEnd, sides.farSide, sides.nearSide, bottom);
}

}  // namespace

float boundaryInflow(const PressureField& p, float faceFactor, float faceArea) {
    FaceThreads& choice = FaceThreads::ofThisThread();
    const int threads = choice.forBalance(p);
    const auto start = std::chrono::steady_clock::now();
    const float inflow = inflowOnThreads(p, faceFactor, faceArea, threads);
    choice.took(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return inflow;
}

int countTopCellsAtOrBelow(const PressureField& p, float threshold) {
    const int threads = FaceThreads::ofThisThread().forOtherWork(p);
    if (threads == 1) return countColumns(p, threshold, 1, p.length());
    std::vector<int> counts(static_cast<std::size_t>(threads), 0);
    WorkerPool::shared().run(threads, [&](int part) {
        const auto [lFirst, lLast] = share(1, p.length(), part, threads);
        counts[static_cast<std::size_t>(part)] = countColumns(p, threshold, lFirst, lLast);
    });
    int count = 0;
    for (int c : counts) count += c;
    return count;
}

}  // namespace radon
