// The settings file: reading a file of many values in one key (the first query after the file
// changed: read and parse), and a query answered while the file is unchanged. A file of N
// values used to cost time in N squared; a 16 MB file, the most the reader takes, should be
// read in about a second.
#include "platform/win/core/Files.h"
#include "platform/win/core/Registry.h"
#include "platform/win/core/WString.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A settings folder of this process's own, with a file of `values` DWORD values in one key
// (about 29 bytes a line).
class SettingsFile {
public:
    explicit SettingsFile(long values) {
        dir_ = "/tmp/ms-bench-registry-" + std::to_string(::getpid());
        ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        std::filesystem::create_directories(dir_ + "/microscope");
        text_ = "[SOFTWARE\\bench]\n";
        for (long i = 0; i < values; ++i)
            text_ += "\"value" + std::to_string(i) + "\"=dword:00000001\n";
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
