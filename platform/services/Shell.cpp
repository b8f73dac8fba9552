// ShellExecute and WinExec over detached processes started from argument vectors.
#include "platform/services/Shell.h"
#include "platform/services/ServiceSeams.h"
#include "platform/win/core/Files.h"
#include "platform/win/core/WString.h"
#include "platform/win/window/TestSeams.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace ms {

namespace {

std::mutex& LogMutex() {
    static std::mutex m;
    return m;
}
std::vector<test::Launch>& LaunchLog() {
    static std::vector<test::Launch> log;
    return log;
}
bool& FailNext() {
    static bool fail = false;
    return fail;
}
bool& StartHeadless() {
    static bool start = false;
    return start;
}
std::optional<int>& ExitNext() {
    static std::optional<int> status;
    return status;
}
std::u16string& SearchFolder() {
    static std::u16string folder;
    return folder;
}
void RegisterReset() {
    static std::once_flag once;
    std::call_once(once, [] {
        test::AddSeamReset([] {
            std::lock_guard lock(LogMutex());
            LaunchLog().clear();
            FailNext() = false;
            StartHeadless() = false;
            ExitNext().reset();
            SearchFolder().clear();
        });
    });
}

// Where a program named without a '/' is looked for: the tests' folder, or empty for PATH.
std::u16string ProgramFolder() {
    std::lock_guard lock(LogMutex());
    return SearchFolder();
}

bool Headless() {
    const char* p = std::getenv("QT_QPA_PLATFORM");
    return p && std::strcmp(p, "offscreen") == 0;
}

QString Q(const std::u16string& s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

// "http://...", "mailto:..." and the like: anything with a scheme of two letters or more.
bool IsUrl(const std::u16string& s) {
    const std::size_t colon = s.find(u':');
    if (colon == std::u16string::npos || colon < 2)
        return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const char16_t c = s[i];
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
              c == u'+' || c == u'-' || c == u'.'))
            return false;
    }
    return true;
}

bool IsExecutableFile(const std::u16string& path) {
    struct stat st {};
    const std::string p = ToUtf8(path);
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

bool Exists(const std::u16string& path) {
    return GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::u16string Lower(std::u16string s) {
    for (auto& c : s)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return s;
}

// How a start goes by the tests' script (ServiceSeams.h).
enum class StartKind {
    Detached, // the program runs on by itself (StartProgram)
    Waited,   // the caller waits for its exit status (RunProgram)
    Watched,  // its exit status is reported later (a desktop opener's watched start)
};
struct ScriptedStart {
    bool fails = false;    // FailNextLaunch: as if the program could not be run
    bool standsIn = false; // nothing starts: the start is only recorded
    int status = 0;        // a stand-in's exit status (ExitNextLaunch), for Waited and Watched
};

// Records a start of `argv` and reads the tests' script for it. On the headless platform nothing
// starts, unless StartProgramsHeadless asked for real starts of a kind that does not wait.
ScriptedStart RecordStart(const std::vector<std::u16string>& argv, const std::u16string& directory,
                          StartKind kind) {
    RegisterReset();
    std::lock_guard lock(LogMutex());
    LaunchLog().push_back(test::Launch{argv, directory});
    ScriptedStart start;
    if (FailNext()) {
        FailNext() = false;
        start.fails = true;
    } else if (Headless() && (kind == StartKind::Waited || !StartHeadless())) {
        start.standsIn = true;
        if (kind != StartKind::Detached) {
            start.status = ExitNext().value_or(0);
            ExitNext().reset();
        }
    }
    return start;
}

} // namespace

std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
    std::vector<std::u16string> out;
    std::u16string cur;
    bool inQuotes = false;
    bool any = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char16_t c = line[i];
        if (c == u'\\') {
            // Backslashes are literal unless they lead a quote: 2n+1 of them give n and a quote.
            std::size_t n = 0;
            while (i < line.size() && line[i] == u'\\') {
                ++n;
                ++i;
            }
            if (i < line.size() && line[i] == u'"') {
                cur.append(n / 2, u'\\');
                if (n % 2) {
                    cur.push_back(u'"');
                } else {
                    inQuotes = !inQuotes;
                }
                any = true;
            } else {
                cur.append(n, u'\\');
                any = true;
                --i;
            }
            continue;
        }
        if (c == u'"') {
            inQuotes = !inQuotes;
            any = true;
            continue;
        }
        if ((c == u' ' || c == u'\t') && !inQuotes) {
            if (any)
                out.push_back(std::move(cur));
            cur.clear();
            any = false;
            continue;
        }
        cur.push_back(c);
        any = true;
    }
    if (any)
        out.push_back(std::move(cur));
    return out;
}

bool StartProgram(const std::vector<std::u16string>& argv, const std::u16string& directory) {
    if (argv.empty() || argv[0].empty())
        return false;
    const ScriptedStart scripted = RecordStart(argv, directory, StartKind::Detached);
    if (scripted.fails)
        return false;
    if (scripted.standsIn)
        return true;
    QStringList args;
    for (std::size_t i = 1; i < argv.size(); ++i)
        args << Q(argv[i]);
    QString program = Q(argv[0]);
    if (!program.contains(QLatin1Char('/'))) {
        const std::u16string folder = ProgramFolder();
        const QString found = QStandardPaths::findExecutable(
            program, folder.empty() ? QStringList() : QStringList{Q(folder)});
        if (found.isEmpty())
            return false;
        program = found;
    }
    return QProcess::startDetached(program, args, Q(directory));
}

int RunProgram(const std::vector<std::u16string>& argv, std::chrono::milliseconds wait) {
    if (argv.empty() || argv[0].empty())
        return kProgramNotStarted;
    const ScriptedStart scripted = RecordStart(argv, {}, StartKind::Waited);
    if (scripted.fails) {
        // As a program that is not there.
        SetLastError(ERROR_FILE_NOT_FOUND);
        return kProgramNotStarted;
    }
    if (scripted.standsIn)
        return scripted.status;
    return SpawnAndWait(argv, wait);
}

namespace {

// Starts argv[0] (searched in PATH, or in the tests' folder) with the rest as arguments; -1 with
// errno at the reason when it cannot be run (glibc reports a program it cannot execute here, not
// as the child's exit status).
pid_t Spawn(const std::vector<std::u16string>& argv) {
    std::vector<std::string> args;
    for (const auto& a : argv)
        args.push_back(ToUtf8(a));
    std::vector<char*> pointers;
    for (auto& a : args)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    // A name with a '/' is not searched for.
    const std::u16string folder = ProgramFolder();
    const std::string file = !folder.empty() && args[0].find('/') == std::string::npos
                                 ? ToUtf8(folder) + "/" + args[0]
                                 : args[0];
    pid_t pid = 0;
    if (const int error =
            ::posix_spawnp(&pid, file.c_str(), nullptr, nullptr, pointers.data(), environ)) {
        errno = error;
        return -1;
    }
    return pid;
}

// Waits for the child `pid` to end: its raw wait status, or nothing when it cannot be waited for.
std::optional<int> Reap(pid_t pid) {
    int raw = 0;
    pid_t r;
    while ((r = ::waitpid(pid, &raw, 0)) < 0 && errno == EINTR)
        ;
    if (r != pid)
        return std::nullopt;
    return raw;
}

// Starts argv and, on a thread of its own that waits for its end, posts `watch.message` to
// `watch.notify` when it ends with a non-zero exit status within `watch.within`.
bool StartWatched(const std::vector<std::u16string>& argv, const OpenWatch& watch) {
    if (argv.empty() || argv[0].empty())
        return false;
    const ScriptedStart scripted = RecordStart(argv, {}, StartKind::Watched);
    if (scripted.fails)
        return false;
    if (scripted.standsIn) {
        if (scripted.status != 0)
            PostMessage(watch.notify, watch.message, static_cast<WPARAM>(scripted.status),
                        watch.cookie);
        return true;
    }
    const pid_t pid = Spawn(argv);
    if (pid < 0)
        return false;
    const auto started = std::chrono::steady_clock::now();
    std::thread([pid, started, watch] {
        const std::optional<int> raw = Reap(pid);
        if (!raw || !WIFEXITED(*raw) || WEXITSTATUS(*raw) == 0)
            return;
        if (std::chrono::steady_clock::now() - started <= watch.within)
            PostMessage(watch.notify, watch.message, static_cast<WPARAM>(WEXITSTATUS(*raw)),
                        watch.cookie);
    }).detach();
    return true;
}

} // namespace

int SpawnAndWait(const std::vector<std::u16string>& argv, std::chrono::milliseconds wait) {
    if (argv.empty() || argv[0].empty())
        return kProgramNotStarted;
    const pid_t pid = Spawn(argv);
    if (pid < 0) {
        SetLastErrorFromErrno(errno);
        return kProgramNotStarted;
    }
    // The reaper outlives a wait that ends first: a helper that goes on running (a mail
    // program in the foreground) is reaped whenever it ends, never left as a zombie.
    auto ended = std::make_shared<std::promise<int>>();
    std::future<int> status = ended->get_future();
    std::thread([pid, ended] {
        const std::optional<int> raw = Reap(pid);
        if (!raw)
            ended->set_value(kProgramNotStarted);
        else if (WIFEXITED(*raw))
            // posix_spawnp reports a program it could not run as exit status 127.
            ended->set_value(WEXITSTATUS(*raw) == 127 ? kProgramNotStarted : WEXITSTATUS(*raw));
        else
            ended->set_value(128 + (WIFSIGNALED(*raw) ? WTERMSIG(*raw) : 0));
    }).detach();
    // On the user-interface thread the windows go on painting and the live picture on running
    // meanwhile; the operator's input waits, so nothing re-enters the caller.
    QCoreApplication* app = QCoreApplication::instance();
    const bool keepPainting = app && QThread::currentThread() == app->thread();
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            return status.wait_for(std::chrono::seconds(0)) == std::future_status::ready
                       ? status.get()
                       : kProgramStillRunning;
        if (!keepPainting) {
            if (status.wait_for(left) == std::future_status::ready)
                return status.get();
            continue;
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (status.wait_for(std::min<std::chrono::steady_clock::duration>(
                left, std::chrono::milliseconds(20))) == std::future_status::ready)
            return status.get();
    }
}

} // namespace ms

using namespace ms;

namespace {

// What ShellExecute starts for a target: a program of its own or the desktop's opener, or the
// error it gives instead.
struct ShellStart {
    ULONG_PTR error = 0;
    std::vector<std::u16string> argv;
    std::u16string directory;
    bool opener = false; // argv is xdg-open's
};

ShellStart ShellStartOf(LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory) {
    ShellStart start;
    if (!file || !*file) {
        start.error = SE_ERR_FNF;
        return start;
    }
    const std::u16string v = verb ? Lower(verb) : u"open";
    if (!v.empty() && v != u"open" && v != u"explore") {
        start.error = SE_ERR_NOASSOC;
        return start;
    }
    std::u16string target = file;
    start.directory = directory ? directory : u"";
    const std::u16string& dir = start.directory;
    if (!IsUrl(target)) {
        for (auto& c : target)
            if (c == u'\\')
                c = u'/';
        if (target[0] != u'/' && !dir.empty())
            target = dir + (dir.back() == u'/' ? u"" : u"/") + target;
        if (!Exists(target)) {
            start.error = SE_ERR_FNF;
            return start;
        }
        if (IsExecutableFile(target)) {
            start.argv = {target};
            if (parameters)
                for (auto& a : SplitCommandLine(parameters))
                    start.argv.push_back(std::move(a));
            return start;
        }
    }
    start.argv = {u"xdg-open", target};
    start.opener = true;
    return start;
}

HINSTANCE ShellResult(ULONG_PTR v) {
    return reinterpret_cast<HINSTANCE>(v);
}

} // namespace

HINSTANCE ShellExecute(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                       INT) {
    const ShellStart start = ShellStartOf(verb, file, parameters, directory);
    if (start.error)
        return ShellResult(start.error);
    return ShellResult(StartProgram(start.argv, start.directory) ? 42 : SE_ERR_NOASSOC);
}

HINSTANCE ms::ShellOpenWatched(LPCWSTR verb, LPCWSTR file, const OpenWatch& watch) {
    const ShellStart start = ShellStartOf(verb, file, nullptr, nullptr);
    if (start.error)
        return ShellResult(start.error);
    const bool started =
        start.opener ? StartWatched(start.argv, watch) : StartProgram(start.argv, start.directory);
    return ShellResult(started ? 42 : SE_ERR_NOASSOC);
}

UINT WinExec(const char* commandLine, UINT) {
    if (!commandLine)
        return ERROR_FILE_NOT_FOUND;
    std::vector<std::u16string> argv = SplitCommandLine(FromUtf8(commandLine));
    if (argv.empty())
        return ERROR_FILE_NOT_FOUND;
    // The file explorer of the system's command lines is the desktop's folder opener here.
    const std::u16string program = Lower(argv[0]);
    if (program == u"explorer.exe" || program == u"explorer") {
        argv[0] = u"xdg-open";
        for (std::size_t i = 1; i < argv.size(); ++i)
            for (auto& c : argv[i])
                if (c == u'\\')
                    c = u'/';
    }
    return StartProgram(argv) ? 33 : ERROR_FILE_NOT_FOUND;
}

namespace ms::test {

const std::vector<Launch>& Launches() {
    return LaunchLog();
}

void FailNextLaunch() {
    RegisterReset();
    std::lock_guard lock(LogMutex());
    FailNext() = true;
}

void StartProgramsHeadless() {
    RegisterReset();
    std::lock_guard lock(LogMutex());
    StartHeadless() = true;
}

void ExitNextLaunch(int status) {
    RegisterReset();
    std::lock_guard lock(LogMutex());
    ExitNext() = status;
}

void SearchProgramsInForTests(const std::u16string& folder) {
    RegisterReset();
    std::lock_guard lock(LogMutex());
    SearchFolder() = folder;
}

} // namespace ms::test
