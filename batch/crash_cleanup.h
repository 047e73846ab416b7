#pragma once

#include <filesystem>

namespace radon {

// What a run leaves while it works (its scratch directories, its temporaries, the lock of its
// output folder) is removed by its owners on every ordinary way out. A crash skips them: these
// registrations let the handlers of a fatal signal (SIGSEGV, SIGABRT, SIGBUS, SIGFPE) and of an
// uncaught exception remove what is registered, best effort, before the program ends as it would
// have ended without them.

// Sets up the handlers; the program's main calls it once, first.
void installCrashCleanup();

// Removes every registered path now (what the handlers do); for the tests.
void removeRegisteredPaths();

// A path to remove on a crash while the object lives: a directory with all in it, or a file.
// Registration is lock-free and never fails loudly: past the room for them, or for a path too
// long, a path is simply not registered.
class RemovedOnCrash {
  public:
    enum class Kind { Directory, File };
    RemovedOnCrash() = default;
    RemovedOnCrash(const std::filesystem::path& path, Kind kind);
    ~RemovedOnCrash();
    RemovedOnCrash(RemovedOnCrash&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
    RemovedOnCrash& operator=(RemovedOnCrash&& other) noexcept;
    RemovedOnCrash(const RemovedOnCrash&) = delete;
    RemovedOnCrash& operator=(const RemovedOnCrash&) = delete;

  private:
    int slot_ = -1;
};

}  // namespace radon
