// The settings file: reading a file of many values in one key (the first query after the file
// changed: read and parse), and a query answered while the file is unchanged. A file of N
// values used to cost time in N squared; a 16 MB file, the most the reader takes, should be
// read in about a second. A file of one key's section given again and again reads as fast as
// the same values in one section: each repeat used to move every value read so far (20,000
// repeats, 1 MB, took 26 s), and the benchmark reports an error when the repeats cost more
// than twice the single section.
#include "platform/win/core/Files.h"
#include "platform/win/core/Registry.h"
#include "platform/win/core/WString.h"

#include "bench/common/FixedIterations.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A settings folder of this process's own, with a file of `values` DWORD values in one key
// (about 29 bytes a line), in one section or each in a section of its own (the key's header
// given again before every value).
class SettingsFile {
public:
    enum Shape { kOneSection, kSectionPerValue };
    explicit SettingsFile(long values, Shape shape = kOneSection) {
        dir_ = "/tmp/ms-bench-registry-" + std::to_string(::getpid());
        ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        std::filesystem::create_directories(dir_ + "/microscope");
        const std::string header = "[SOFTWARE\\bench]\n";
        text_ = header;
        for (long i = 0; i < values; ++i)
            text_ += (shape == kSectionPerValue && i ? header : std::string()) + "\"value" +
                     std::to_string(i) + "\"=dword:00000001\n";
        last_ = "value" + std::to_string(values - 1);
        Touch();
    }
    ~SettingsFile() { std::system(("rm -rf " + dir_).c_str()); }
    // Writes the file anew, its bytes changed, so that the next query reads and parses it.
    void Touch() {
        ++generation_;
        ms::WriteFileAtomic(ms::RegistryFile(),
                            text_ + "# generation " + std::to_string(generation_) + "\n");
    }
    std::u16string LastName() const { return ms::FromUtf8(last_); }
    size_t Bytes() const { return text_.size(); }
    // Makes the file a minute old, as a settings file is between two changes.
    void Age() {
        const std::string path = ms::ToUtf8(ms::RegistryFile());
        struct stat st;
        if (::stat(path.c_str(), &st) != 0)
            return;
        timespec times[2] = {st.st_atim, st.st_mtim};
        times[1].tv_sec -= 60;
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    }

private:
    std::string dir_, text_, last_;
    long generation_ = 0;
};

bool QueryLast(const std::u16string& name) {
    HKEY k = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, u"SOFTWARE\\bench", 0, KEY_READ, &k) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    const bool found =
        RegQueryValueEx(k, name.c_str(), nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
    RegCloseKey(k);
    return found;
}

} // namespace

static void BM_RegistryReadFileOfValues(benchmark::State& state) {
    SettingsFile file(state.range(0));
    const std::u16string name = file.LastName();
    for (auto _ : state) {
        state.PauseTiming();
        file.Touch();
        state.ResumeTiming();
        if (!QueryLast(name))
            state.SkipWithError("the last value was not found");
    }
    state.counters["file_MB"] = static_cast<double>(file.Bytes()) / (1 << 20);
}
// 540,000 values: 15.7 MB, about the most the reader takes.
BENCHMARK(BM_RegistryReadFileOfValues)
    ->Arg(6250)
    ->Arg(25000)
    ->Arg(100000)
    ->Arg(540000)
    ->Unit(benchmark::kMillisecond);

static void BM_RegistryQueryUnchangedFile(benchmark::State& state) {
    SettingsFile file(state.range(0));
    file.Age();
    const std::u16string name = file.LastName();
    QueryLast(name);
    for (auto _ : state)
        if (!QueryLast(name))
            state.SkipWithError("the last value was not found");
}
BENCHMARK(BM_RegistryQueryUnchangedFile)->Arg(100000);

// The same 40,000 values in one section and in 40,000 sections of one key, read in turns so
// that a busy machine slows both alike; the fastest read of each is compared.
static void BM_RegistryRepeatedSectionsAgainstOne(benchmark::State& state) {
    const long values = state.range(0);
    const int rounds = msbench::FixedIterations(10);
    double oneMs = 1e300, repeatedMs = 1e300, repeatedMB = 0;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round)
            for (auto shape : {SettingsFile::kOneSection, SettingsFile::kSectionPerValue}) {
                SettingsFile file(values, shape);
                const std::u16string name = file.LastName();
                const size_t parses = ms::RegistryParses();
                const auto start = std::chrono::steady_clock::now();
                if (!QueryLast(name) || ms::RegistryParses() == parses) {
                    state.SkipWithError("the file was not read, or the last value not found");
                    return;
                }
                const double ms = std::chrono::duration<double, std::milli>(
                                      std::chrono::steady_clock::now() - start)
                                      .count();
                double& best = shape == SettingsFile::kOneSection ? oneMs : repeatedMs;
                best = std::min(best, ms);
                if (shape == SettingsFile::kSectionPerValue)
                    repeatedMB = static_cast<double>(file.Bytes()) / (1 << 20);
            }
    }
    state.counters["one_section_ms"] = oneMs;
    state.counters["repeated_ms"] = repeatedMs;
    state.counters["repeated_MB"] = repeatedMB;
    state.counters["ratio"] = repeatedMs / oneMs;
    // Judged only when measuring: one read each under the sanitizers says little of speed.
    if (!std::getenv("MS_BENCH_ONCE") && repeatedMs > 2 * oneMs)
        state.SkipWithError(("repeated sections read more than twice as slowly as one section: " +
                             std::to_string(repeatedMs) + " ms against " + std::to_string(oneMs) +
                             " ms")
                                .c_str());
}
BENCHMARK(BM_RegistryRepeatedSectionsAgainstOne)
    ->Arg(40000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
