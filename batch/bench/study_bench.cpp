// Times a study of 240 default-size pit cases on all cores against the same cases one after
// another in the same process, and checks that both write the same table.
//
// It also measures the machine's own ceiling for this work: as many copies of the one-after-another
// study as there are jobs, each in a process of its own, all at once. A core busy with a case while
// the others are busy too may be slower than one alone (shared caches, memory, clocks, or virtual
// cores that share a physical one); then no way of running the cases side by side gets the full
// jobs x, and the copies show what the machine allows.
//
//   study_bench [--rounds N] [--jobs N]
//
// --rounds N  times each way N times, alternately (default 5); the best and the median of each
//             are reported
// --jobs N    cases at a time for the parallel way (default: one per core)
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_run.h"

namespace {

namespace fs = std::filesystem;

// 20 suctions x 12 positions of the one pit of the defaults: every case on the default grid.
const char* const kStudy = R"({
  "base": {"model": "pit"},
  "vary": {"pits[0].suction_pa": {"from": 100, "to": 2000, "step": 100},
           "pits[0].x_ft": {"from": 14, "to": 36, "step": 2}}
})";

std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

double processSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

struct Timing {
    double wall = 0;
    double cpu = 0;  // of all threads of the process
};

Timing timeStudy(const fs::path& dir, const fs::path& out, int jobs) {
    fs::create_directories(out);
    std::ostringstream printed, errors;
    const double cpuStart = processSeconds();
    const auto start = std::chrono::steady_clock::now();
    const int status = radon::runBatch(
        {"study", (dir / "study.json").string(), "--out", out.string(), "--jobs", std::to_string(jobs)},
        printed, errors);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) {
        std::cerr << "study_bench: the study failed: " << errors.str();
        std::exit(1);
    }
    return {seconds, processSeconds() - cpuStart};
}

// Wall time of `copies` one-after-another studies at once, each in a child process of its own.
double timeCopies(const fs::path& dir, int copies) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> children;
    for (int c = 0; c < copies; ++c) {
        const pid_t child = ::fork();
        if (child < 0) break;
        if (child == 0) {
            std::ostringstream printed, errors;
            const fs::path out = dir / ("copy-" + std::to_string(c));
            fs::create_directories(out);
            const int status = radon::runBatch(
                {"study", (dir / "study.json").string(), "--out", out.string(), "--jobs", "1"}, printed,
                errors);
            ::_exit(status == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    bool failed = static_cast<int>(children.size()) != copies;
    for (const pid_t child : children) {
        int status = 0;
        failed |= ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    }
    if (failed) {
        std::cerr << "study_bench: a copy of the study failed\n";
        std::exit(1);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double best(std::vector<double> seconds) {
    return *std::min_element(seconds.begin(), seconds.end());
}

double median(std::vector<double> seconds) {
    std::sort(seconds.begin(), seconds.end());
    const std::size_t n = seconds.size();
    return n % 2 == 1 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--rounds")
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--jobs")
            jobs = std::max(1, std::atoi(argv[i + 1]));
    }
    std::string pattern = (fs::temp_directory_path() / "study-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    const fs::path dir = pattern;
    std::ofstream(dir / "study.json") << kStudy;

    // Each round times both ways one after the other; the machine's other load shows in the CPU
    // time a way got against its wall time (cores it had on average).
    std::vector<double> sequential, parallel, ceiling;
    for (int round = 1; round <= rounds; ++round) {
        const Timing one = timeStudy(dir, dir / "one-by-one", 1);
        const Timing all = timeStudy(dir, dir / "side-by-side", jobs);
        const double copies = timeCopies(dir, jobs);
        // The copies did jobs x the work; as a speed-up over one alone:
        const double roof = jobs * one.wall / copies;
        std::printf(
            "round %d: one after another %.3f s (cpu %.3f s), %d at a time %.3f s (cpu %.3f s, %.1f cores"
            " busy), speed-up %.2f x; %d copies at once %.3f s, ceiling %.2f x\n",
            round, one.wall, one.cpu, jobs, all.wall, all.cpu, all.cpu / all.wall, one.wall / all.wall, jobs,
            copies, roof);
        sequential.push_back(one.wall);
        parallel.push_back(all.wall);
        ceiling.push_back(roof);
    }
    const bool same =
        readWhole(dir / "one-by-one" / "study.json") == readWhole(dir / "side-by-side" / "study.json");
    std::printf("cores %u, jobs %d, 240 cases, %d rounds\n", std::thread::hardware_concurrency(), jobs,
                rounds);
    // The best of each way is the run the machine's other load disturbed least; the median shows
    // how far that is from a typical round.
    for (const auto& [name, pick] : {std::pair{"best", &best}, std::pair{"median", &median}}) {
        const double one = pick(sequential), all = pick(parallel);
        std::printf(
            "%s: one after another %.3f s, side by side %.3f s, speed-up %.2f x, parallel efficiency "
            "%.0f %% of %d jobs\n",
            name, one, all, one / all, 100 * one / all / jobs, jobs);
    }
    const double roof = median(ceiling);
    std::printf(
        "the machine's ceiling (median): %.2f x, %.0f %% of %d jobs; the study side by side reaches %.0f %% "
        "of it\n",
        roof, 100 * roof / jobs, jobs, 100 * median(sequential) / median(parallel) / roof);
    std::printf("tables %s\n", same ? "identical" : "DIFFER");
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return same ? 0 : 1;
}
