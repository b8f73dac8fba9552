// dynamic_tls_at_exit <module>: the program exits while a thread of it still holds the
// thread-local storage of a library loaded at run time, in a block that starts 16 bytes into a
// page, and holds memory of the heap only from there. The sanitizers' runtime of clang 14 (and 16;
// not 19) takes the 16 bytes before such a block for the header an old C library put there,
// giving the block's place and size; LeakSanitizer's check at exit then scans where those bytes
// point and crashes ("Tracer caught signal 11"), at random in a test program whose libraries'
// blocks happen to land there. Under the tests' options (LSAN_OPTIONS in
// scripts/test) the runtime leaves dynamic thread-local storage to the C library's own records,
// through which the check still reaches the held memory: no crash, and no leak reported.
// Exit status 77: no block landed 16 bytes into a page (an allocator that places them otherwise).
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <thread>

namespace {

// Never destroyed: the parked thread still waits on them while the program exits.
std::mutex& m = *new std::mutex;
std::condition_variable& changed = *new std::condition_variable;
bool parked = false;
bool ended = false;

// Keeps the stack free of the held pointer, so that only the thread-local storage holds it.
__attribute__((noinline)) void Scrub() {
    volatile char junk[16384];
    for (auto& c : junk)
        c = 0;
}

} // namespace

int main(int argc, char** argv) {
    void* module = argc == 2 ? dlopen(argv[1], RTLD_NOW) : nullptr;
    if (!module) {
        std::fprintf(stderr, "usage: dynamic_tls_at_exit <module>: %s\n", dlerror());
        return 2;
    }
    auto block = reinterpret_cast<void* (*)()>(dlsym(module, "DynamicTlsBlock"));
    auto hold = reinterpret_cast<void (*)()>(dlsym(module, "DynamicTlsHold"));
    for (int i = 0; i < 2000; ++i) {
        std::thread t([&] {
            const auto at = reinterpret_cast<std::uintptr_t>(block()) % 4096;
            hold();
            Scrub();
            std::unique_lock lock(m);
            if (at == 16) {
                parked = true;
                changed.notify_all();
                changed.wait(lock, [] { return false; }); // until the program exits
            }
            ended = true;
            changed.notify_all();
        });
        std::unique_lock lock(m);
        changed.wait(lock, [] { return parked || ended; });
        ended = false;
        if (parked) {
            t.detach();
            std::fprintf(stderr, "thread %d's block starts 16 bytes into a page\n", i + 1);
            return 0;
        }
        lock.unlock();
        t.join();
    }
    std::fprintf(stderr, "no thread's block started 16 bytes into a page\n");
    return 77;
}
