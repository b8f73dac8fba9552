// Linked into every test program: the environment a test expects before main() runs, so a
// test binary behaves the same under ctest, by hand and in a debugger (TestEnvironment.h).
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <grp.h>
#include <map>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

// Leaks inside system libraries, so that a test binary run by hand or by a bare ctest judges
// leaks as scripts/test does (scripts/lsan.supp gives the reasons).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libQt6Gui.so\nleak:libX11.so\n";
}

namespace {

// What the programs write beside themselves: never linked from the build's folder, where a
// program run by hand may have left them.
bool IsWrittenByThePrograms(const std::string& name) {
    static constexpr std::array<const char*, 9> kWritten = {
        "CapConfig.dat",   "CalibrationIni.ini", "folderpath.dat", "10000.bmp", "logfont.ini",
        "Measurefont.ini", "Favorite",           "tempImage.png",  "print.bmp"};
    for (const char* w : kWritten)
        if (name == w)
            return true;
    return name.empty() || name[0] == '.';
}

void LinkBuildFiles(const fs::path& into) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(mstest::BuildProgramDir(), ec)) {
        const std::string name = e.path().filename().string();
        if (!IsWrittenByThePrograms(name))
            fs::create_symlink(e.path(), into / name, ec);
    }
}

// Whether another user may search every folder above `path` and read `path` itself.
bool OthersReach(const fs::path& path) {
    std::error_code ec;
    const fs::path real = fs::canonical(path, ec);
    if (ec)
        return false;
    struct stat st {};
    if (stat(real.c_str(), &st) != 0 || !(st.st_mode & S_IROTH))
        return false;
    for (fs::path dir = real.parent_path();; dir = dir.parent_path()) {
        if (stat(dir.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH))
            return false;
        if (dir == dir.root_path())
            return true;
    }
}

constexpr fs::perms kOpenToOthers = fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec;

// A hard link costs nothing where the folders share a file system; a copy keeps the modes.
void LinkOrCopy(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_hard_link(from, to, ec);
    if (ec)
        fs::copy_file(from, to, ec);
    if (ec)
        ADD_FAILURE() << "cannot put " << from << " where others reach it: " << ec.message();
}

void Mirror(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::is_directory(from, ec)) {
        LinkOrCopy(from, to);
        return;
    }
    fs::create_directory(to, ec);
    fs::permissions(to, kOpenToOthers, ec);
    for (const fs::directory_entry& e : fs::directory_iterator(from, ec))
        Mirror(e.path(), to / e.path().filename());
}

struct Environment {
    fs::path home;
    int programDirs = 0; // made on the main thread only
    fs::path shared;     // for ReachableByOthers, made on its first use
    std::map<fs::path, fs::path> reachable;

    Environment() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        std::string pattern = (fs::temp_directory_path() / "ms-test-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        home = pattern;
        for (const char* sub : {"config", "data", "runtime"})
            fs::create_directories(home / sub);
        fs::permissions(home / "runtime", fs::perms::owner_all);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
        unsetenv("XDG_DOCUMENTS_DIR");
        MakeProgramDir(mstest::ProgramFiles::Linked);
    }
    fs::path MakeProgramDir(mstest::ProgramFiles files) {
        const fs::path dir = home / ("program-" + std::to_string(programDirs++));
        fs::create_directories(dir);
        if (files == mstest::ProgramFiles::Linked)
            LinkBuildFiles(dir);
        setenv("MS_PROGRAM_DIR", dir.c_str(), 1);
        return dir;
    }
    fs::path Reachable(const fs::path& item) {
        std::error_code ec;
        const fs::path real = fs::canonical(item, ec);
        if (ec) {
            ADD_FAILURE() << "no such file: " << item;
            return item;
        }
        if (OthersReach(real))
            return item;
        auto [it, added] = reachable.try_emplace(item);
        if (!added)
            return it->second;
        if (shared.empty()) {
            // $TMPDIR may itself lie where others cannot go.
            fs::path base = fs::temp_directory_path();
            if (!OthersReach(base))
                base = "/tmp";
            std::string pattern = (base / "ms-test-shared-XXXXXX").string();
            if (!mkdtemp(pattern.data()))
                std::abort();
            shared = pattern;
            fs::permissions(shared, kOpenToOthers);
        }
        // One folder per item, so that two items of one name do not meet.
        const fs::path holder = shared / std::to_string(reachable.size());
        fs::create_directory(holder);
        fs::permissions(holder, kOpenToOthers);
        it->second = holder / real.filename();
        Mirror(real, it->second);
        return it->second;
    }
    ~Environment() {
        std::error_code ec;
        if (!shared.empty())
            fs::remove_all(shared, ec);
        // A test may leave a folder it locked; open it again so it can go.
        for (auto it = fs::recursive_directory_iterator(home, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory(ec) && !it->is_symlink(ec))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(home, ec);
    }
};

Environment& Env() {
    static Environment env;
    return env;
}

// Made while the program starts; a test's own static objects that ask for a folder first
// make it too, before their own.
[[maybe_unused]] const Environment& g_environment = Env();

} // namespace

fs::path mstest::Home() {
    return Env().home;
}

fs::path mstest::BuildProgramDir() {
    const char* other = std::getenv("MS_TEST_BUILD_PROGRAM_DIR");
    return other && *other ? fs::path(other) : fs::path(MS_TEST_PROGRAM_DIR);
}

fs::path mstest::ReachableByOthers(const fs::path& item) {
    return Env().Reachable(item);
}

fs::path mstest::NewProgramDir(ProgramFiles files) {
    return Env().MakeProgramDir(files);
}

namespace {

// A sanitizer's options ("LSAN_OPTIONS=a=1:suppressions=/path:...") with the suppression file
// where others can read it; any other entry of the environment as it is.
std::string WithReachableSuppressions(const std::string& entry) {
    const size_t eq = entry.find('=');
    const std::string name = entry.substr(0, eq);
    if (eq == std::string::npos || (name != "ASAN_OPTIONS" && name != "LSAN_OPTIONS" &&
                                    name != "UBSAN_OPTIONS" && name != "TSAN_OPTIONS"))
        return entry;
    std::string out = name + "=";
    size_t from = eq + 1;
    for (bool first = true; from <= entry.size(); first = false) {
        const size_t end = std::min(entry.find(':', from), entry.size());
        std::string option = entry.substr(from, end - from);
        constexpr std::string_view kKey = "suppressions=";
        if (option.rfind(kKey, 0) == 0 && option.size() > kKey.size())
            option =
                std::string(kKey) + mstest::ReachableByOthers(option.substr(kKey.size())).string();
        out += (first ? "" : ":") + option;
        from = end + 1;
    }
    return out;
}

} // namespace

bool mstest::RerunUnprivileged() {
    if (geteuid() != 0)
        return false;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter =
        std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) {
        ADD_FAILURE() << "cannot find the test program to run it unprivileged";
        return true;
    }
    exe[n] = 0;
    // Everything the child reads from the build, where it can reach it: the program, the
    // program folder and the sanitizers' suppression files (a sanitizer that cannot read its
    // file stops the program before the test).
    const std::string program = ReachableByOthers(exe).string();
    std::vector<std::string> changed = {"MS_TEST_BUILD_PROGRAM_DIR=" +
                                        ReachableByOthers(BuildProgramDir()).string()};
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("MS_TEST_BUILD_PROGRAM_DIR=", 0) == 0)
            continue;
        // A case may have pointed $TMPDIR into this user's home, where the child cannot
        // write; it takes the system's.
        if (entry.rfind("TMPDIR=", 0) == 0)
            continue;
        if (const std::string reachable = WithReachableSuppressions(entry); reachable != entry)
            changed.push_back(reachable);
        else
            env.push_back(*e);
    }
    for (std::string& entry : changed)
        env.push_back(entry.data());
    env.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // Only calls that are safe between fork and exec in a threaded process.
        constexpr uid_t kNobody = 65534;
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
            _exit(126);
        // The parent's working folder may be gone (a file dialog moved there and a case
        // removed it) or out of the user's reach; the test program needs one to start.
        if (chdir("/") != 0)
            _exit(126);
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(filter.c_str()),
                        nullptr};
        execve(program.c_str(), argv, env.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "cannot start the unprivileged run";
        return true;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the unprivileged run of " << filter << " failed (status " << status << ")";
    return true;
}
