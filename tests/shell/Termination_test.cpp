// Tessary ended from outside while it records from its built-in camera, in a child process of its
// own (RecordingChild.cpp: the program's own start, a recording without a limit). A kill that
// leaves the program no time to close (SIGKILL, a power cut alike) still leaves its recording
// listed at the next start, by the first-frame picture written when it began; SIGTERM (a logout,
// a shutdown), SIGINT and SIGHUP close it as its close box does, the AVI finished with its
// index; so does Qt's exit() when the display goes away. Every wait is for the recording's file
// to change, with a generous bound.
#include "kit/ProgramPaths.h"
#include "kit/SaveFolders.h"

#include "media/ThumbnailStripCore.h"

#include "platform/win/core/WString.h"
#include "platform/win/window/Application.h"

#include "tests/support/ChildProgram.h"
#include "tests/support/TestEnvironment.h"
#include "tests/wifi/Ffprobe.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <vector>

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
    void StartRecordingChild() {
        const fs::path log =
            mstest::Home() / ("tessary-child-" + std::to_string(++children_) + ".log");
        ASSERT_TRUE(child_.Start(MS_RECORDING_CHILD, log));
    }

    // The recording once its file holds `frames` whole frames; empty when the child ended first
    // or the bound passed.
    fs::path WaitForRecordedFrames(int frames) {
        return child_.WaitForFile(videos_, [frames](const fs::path& file) {
            return file.extension() == ".avi" && ReadShape(file).frames >= frames;
        });
    }

    fs::path videos_;
    mstest::ChildProgram child_;
    int children_ = 0;
};

TEST_F(TessaryTerminationTest, ARecordingKilledOutrightIsListedAtTheNextStart) {
    StartRecordingChild();
    // Two seconds at the recording's fifteen frames a second.
    const fs::path avi = WaitForRecordedFrames(30);
    ASSERT_FALSE(avi.empty()) << child_.Log();
    const int status = child_.End(SIGKILL);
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
        ASSERT_FALSE(avi.empty()) << child_.Log();
        const int before = ReadShape(avi).frames;
        const int status = child_.End(signo);
        ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << child_.Log();
        EXPECT_EQ(WEXITSTATUS(status), 0) << child_.Log();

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

// The display gone, Qt ends the program with exit() from its event loop, its windows still
// open: the capture stops before exit() takes the window it paints into, and the recording is
// finished as a close finishes it.
TEST_F(TessaryTerminationTest, EndedByExitWhenItsDisplayWentAwayItStillClosesItsRecording) {
    StartRecordingChild();
    const fs::path avi = WaitForRecordedFrames(30);
    ASSERT_FALSE(avi.empty()) << child_.Log();
    const int status = child_.End(SIGUSR1);
    ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << child_.Log();
    EXPECT_EQ(WEXITSTATUS(status), 1) << "2: the capture still ran\n" << child_.Log();

    const AviShape shape = ReadShape(avi);
    ASSERT_FALSE(shape.chunks.empty());
    EXPECT_EQ(shape.chunks.back(), "idx1");
    const ms::test::Probe probe = ms::test::ProbeFile(avi);
    EXPECT_EQ(probe.frames, shape.frames) << probe.text;
}

} // namespace
