#include "batch/crash_cleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <system_error>

namespace radon {

namespace {

// Room for the scratch directories and temporaries of a study's cases at work side by side.
constexpr int kSlots = 512;
constexpr std::size_t kPathBytes = 4096;

enum SlotState : int { kFree = 0, kWriting = 1, kRegistered = 2 };

struct Slot {
    std::atomic<int> state{kFree};
    bool directory = false;
    char path[kPathBytes];
};

Slot gSlots[kSlots];
std::terminate_handler gEarlierTerminate = nullptr;

// The entries of a directory as getdents64 gives them (no allocation: this runs in a signal
// handler, where opendir may not be called).
struct DirectoryEntry {
    unsigned long long inode;
    long long offset;
    unsigned short length;
    unsigned char type;
    char name[1];
};

// Removes the entry of the directory and, for a directory, all in it: system calls only, so
// that it is safe in a signal handler. Links are removed, never followed.
void removeEntryAt(int directory, const char* name, int depth) {
    if (::unlinkat(directory, name, 0) == 0 || depth > 16) return;
    const int fd = ::openat(directory, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    alignas(8) char buffer[2048];
    // Entries removed while reading may shift the rest, so read again from the start until a pass
    // finds nothing to remove.
    for (int pass = 0; pass < 1000; ++pass) {
        bool removedAny = false;
        ::lseek(fd, 0, SEEK_SET);
        for (;;) {
            const long bytes = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
            if (bytes <= 0) break;
            for (long at = 0; at < bytes;) {
                const auto* entry = reinterpret_cast<const DirectoryEntry*>(buffer + at);
                at += entry->length;
                if (std::strcmp(entry->name, ".") == 0 || std::strcmp(entry->name, "..") == 0) continue;
                removeEntryAt(fd, entry->name, depth + 1);
                removedAny = true;
            }
        }
        if (!removedAny) break;
    }
    ::close(fd);
    ::unlinkat(directory, name, AT_REMOVEDIR);
}

extern "C" void onFatalSignal(int signal) {
    const int savedErrno = errno;
    removeRegisteredPaths();
    errno = savedErrno;
    // The handler was reset to the default on entry: the signal now ends the program as before
    // (a fault raised by an instruction comes again when the handler returns).
    ::raise(signal);
}

[[noreturn]] void onTerminate() {
    removeRegisteredPaths();
    if (gEarlierTerminate != nullptr) gEarlierTerminate();
    std::abort();
}

}  // namespace

void removeRegisteredPaths() {
    for (Slot& slot : gSlots) {
        if (slot.state.load(std::memory_order_acquire) != kRegistered) continue;
        if (slot.directory)
            removeEntryAt(AT_FDCWD, slot.path, 0);
        else
            ::unlink(slot.path);
    }
}

void installCrashCleanup() {
    // A stack overflow leaves no stack for the handler: it runs on a stack of its own.
    static char alternateStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);
    for (const int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE}) {
        struct sigaction action {};
        action.sa_handler = onFatalSignal;
        action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
    gEarlierTerminate = std::set_terminate(onTerminate);
}

RemovedOnCrash::RemovedOnCrash(const std::filesystem::path& path, Kind kind) {
    std::error_code error;
    const std::string text = std::filesystem::absolute(path, error).native();
    if (text.empty() || text.size() >= kPathBytes) return;
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (!gSlots[i].state.compare_exchange_strong(expected, kWriting, std::memory_order_acquire)) continue;
        std::memcpy(gSlots[i].path, text.c_str(), text.size() + 1);
        gSlots[i].directory = kind == Kind::Directory;
        gSlots[i].state.store(kRegistered, std::memory_order_release);
        slot_ = i;
        return;
    }
}

RemovedOnCrash::~RemovedOnCrash() {
    if (slot_ >= 0) gSlots[slot_].state.store(kFree, std::memory_order_release);
}

RemovedOnCrash& RemovedOnCrash::operator=(RemovedOnCrash&& other) noexcept {
    if (this != &other) {
        if (slot_ >= 0) gSlots[slot_].state.store(kFree, std::memory_order_release);
        slot_ = other.slot_;
        other.slot_ = -1;
    }
    return *this;
}

}  // namespace radon
