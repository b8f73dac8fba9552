// Tessary ended from outside while it records from its built-in camera, in a child process of its
// own (RecordingChild.cpp: the program's own start, a recording without a limit). A kill that
// leaves the program no time to close (SIGKILL, a power cut alike) still leaves its recording
// listed at the next start, by the first-frame picture written when it began; SIGTERM (a logout,
// a shutdown), SIGINT and SIGHUP close it as its close box does, the AVI finished with its
// index. Every wait is for the recording's file to change, with a generous bound.
#include "kit/ProgramPaths.h"
#include "kit/SaveFolders.h"

#include "media/ThumbnailStripCore.h"

#include "platform/win/core/WString.h"
#include "platform/win/window/Application.h"

#include "tests/support/TestEnvironment.h"
#include "tests/wifi/Ffprobe.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// An AVI file's shape: its top-level chunks after the RIFF header ("LIST" for hdrl and movi,
// "idx1") and the whole frame chunks in its movi list.
struct AviShape {
    std::vector<std::string> chunks;
    int frames = 0;
};

unsigned Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (unsigned{p[3]} << 24);
}

AviShape ReadShape(const fs::path& file) {
    AviShape shape;
    std::error_code ec;
    const auto size = static_cast<std::streamoff>(fs::file_size(file, ec));
    std::ifstream in(file, std::ios::binary);
    unsigned char h[12];
    if (ec || !in.read(reinterpret_cast<char*>(h), 12) || std::memcmp(h, "RIFF", 4) != 0)
        return shape;
    for (std::streamoff at = 12; at + 8 <= size;) {
        in.seekg(at);
        if (!in.read(reinterpret_cast<char*>(h), 12))
            in.clear();
        const std::string id(reinterpret_cast<char*>(h), 4);
        const std::streamoff length = Le32(h + 4);
        shape.chunks.push_back(id);
        if (id == "LIST" && std::memcmp(h + 8, "movi", 4) == 0) {
            // A killed recording never wrote the list's size: its chunks reach the file's end.
            const std::streamoff end = length > 4 ? std::min(at + 8 + length, size) : size;
            for (std::streamoff c = at + 12; c + 8 <= end;) {
                in.seekg(c);
                unsigned char ch[8];
                if (!in.read(reinterpret_cast<char*>(ch), 8))
                    break;
                const std::streamoff chunk = Le32(ch + 4);
                if (c + 8 + chunk > end)
                    break; // a frame being written
                if (ch[2] == 'd' && (ch[3] == 'c' || ch[3] == 'b'))
                    ++shape.frames;
                c += 8 + chunk + (chunk & 1);
            }
            if (length <= 4)
                break;
        }
        at += 8 + length + (length & 1);
    }
    return shape;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class TessaryTerminationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ms::EnsureApplication();
        mstest::NewProgramDir();
        setenv("MS_SYNTHETIC_CAMERA", "1", 1);
        // Where the program puts its recordings, found as it finds it.
        InitSaveFolders();
        videos_ = ms::ToUtf8(g_paths.videoDir);
        for (const auto& e : fs::directory_iterator(videos_))
            fs::remove(e.path());
    }
    void TearDown() override {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
    }

    void StartRecordingChild() {
        log_ = mstest::Home() / ("tessary-child-" + std::to_string(++children_) + ".log");
        std::string path = MS_RECORDING_CHILD;
        char* argv[] = {path.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        ASSERT_EQ(posix_spawn(&child_, path.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
    }

    // The recording once its file holds `frames` whole frames; empty when the child ended first
    // or the bound passed. Woken by every change in the video folder.
    fs::path WaitForRecordedFrames(int frames) {
        const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        inotify_add_watch(watch, videos_.c_str(), IN_CREATE | IN_MODIFY);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        fs::path found;
        int status = 0;
        while (found.empty() && std::chrono::steady_clock::now() < end) {
            for (const auto& e : fs::directory_iterator(videos_))
                if (e.path().extension() == ".avi" && ReadShape(e.path()).frames >= frames)
                    found = e.path();
            if (!found.empty() || waitpid(child_, &status, WNOHANG) == child_)
                break;
            pollfd p{watch, POLLIN, 0};
            if (poll(&p, 1, 1000) > 0) {
                char events[4096];
                while (read(watch, events, sizeof events) > 0) {
                }
            }
        }
        close(watch);
        return found;
    }

    int EndChild(int signo) {
        kill(child_, signo);
        int status = 0;
        waitpid(child_, &status, 0);
        child_ = -1;
        return status;
    }

    fs::path videos_, log_;
    pid_t child_ = -1;
    int children_ = 0;
};

TEST_F(TessaryTerminationTest, ARecordingKilledOutrightIsListedAtTheNextStart) {
    StartRecordingChild();
    // Two seconds at the recording's fifteen frames a second.
    const fs::path avi = WaitForRecordedFrames(30);
    ASSERT_FALSE(avi.empty()) << ReadAll(log_);
    const int status = EndChild(SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    // No index was written; a player reads the frames all the same.
    const AviShape shape = ReadShape(avi);
    EXPECT_EQ(std::count(shape.chunks.begin(), shape.chunks.end(), "idx1"), 0);
    const ms::test::Probe probe = ms::test::ProbeFile(avi);
    EXPECT_GE(probe.frames, 30) << probe.text;
    const std::u16string picture = ms::FromUtf8(avi.string() + ".bmp");
    const std::vector<std::u16string> listed = ScanVideoFolder(ms::FromUtf8(videos_.string()));
    EXPECT_NE(std::find(listed.begin(), listed.end(), picture), listed.end()) << listed.size();
}

TEST_F(TessaryTerminationTest, EndedBySignalItClosesItsRecordingAsItsCloseBoxDoes) {
    for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signo));
        for (const auto& e : fs::directory_iterator(videos_))
            fs::remove(e.path());
        StartRecordingChild();
        const fs::path avi = WaitForRecordedFrames(30);
        ASSERT_FALSE(avi.empty()) << ReadAll(log_);
        const int before = ReadShape(avi).frames;
        const int status = EndChild(signo);
        ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << ReadAll(log_);
        EXPECT_EQ(WEXITSTATUS(status), 0) << ReadAll(log_);

        // Finished as a stop finishes it: the index written after the frames.
        const AviShape shape = ReadShape(avi);
        ASSERT_FALSE(shape.chunks.empty());
        EXPECT_EQ(shape.chunks.back(), "idx1");
        EXPECT_GE(shape.frames, before);
        const ms::test::Probe probe = ms::test::ProbeFile(avi);
        EXPECT_EQ(probe.frames, shape.frames) << probe.text;
        EXPECT_NEAR(probe.duration, shape.frames / 15.0, 0.2) << probe.text;
        EXPECT_TRUE(fs::is_regular_file(avi.string() + ".bmp"));
    }
}

} // namespace
