#pragma once

namespace radon::bench {

// The machine's roof for the exact update of a deeper cell: widen six neighbours, add them in
// their order, divide by 6, round and store, for cells that do not depend on each other, with all
// values in the core's first cache. Updates per second on one thread, and on `threads` threads
// running at once (all of them together). The kernel is the one the fast sweep runs (AVX-512 or
// AVX2 where the processor has it).
struct Roof {
    double oneThread = 0;
    double allThreads = 0;
};

Roof measureRoof(int threads);

}  // namespace radon::bench
