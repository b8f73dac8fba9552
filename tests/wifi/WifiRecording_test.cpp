// Wavenor's recordings against the test camera: a limit ends one by itself with a readable MP4,
// it lasts what it recorded at the camera's rate, a stream that ends or changes its picture size
// ends it or goes on in a new file, and every end says which files were kept.
#include "tests/wifi/WifiLiveFixture.h"

#include "tests/support/ShownBoxes.h"
#include "tests/support/UnwritablePlaces.h"

namespace {

// The recording cases apart from the live view's: each records seconds of the camera's frames.
class WifiRecordingTest : public WifiLiveViewTest {
protected:
    // Opens the window on the camera, shows its 640 x 480 stream and records without a limit
    // until more than ten frames came; `video` is then the recording's file.
    void RecordTenFrames(std::u16string& video) {
        Open();
        ASSERT_TRUE(PreviewUntilSize(u"640X480"));
        Record(0);
        ASSERT_EQ(g_isRecording, 1);
        video = dlg_->m_videoPath;
        const unsigned long long before = dlg_->Stream()->FrameCount();
        ASSERT_TRUE(PumpUntil([&] { return dlg_->Stream()->FrameCount() > before + 10; }, 60s));
    }
};

TEST_F(WifiRecordingTest, ARecordingWithALimitEndsByItselfAndLeavesAReadableMp4) {
    TestCameraProcess camera("normal");
    ASSERT_TRUE(camera.Ready());
    Open();
    ASSERT_TRUE(PreviewUntilSize(u"640X480"));
    ms::test::AnswerDialog(IDD_WIFI_RECORDER_SETTING, [](HWND dialog) {
        EXPECT_EQ(Text(GetDlgItem(dialog, IDC_WR_FRAME_RATE)), u"10");
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_WR_TIME_LIMIT_ON), BST_CHECKED);
        SetDlgItemText(dialog, IDC_WR_TIME_LIMIT, u"5");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    PressKey(VK_F3);
    EXPECT_EQ(g_isRecording, 1);
    EXPECT_TRUE(dlg_->ToggleButton(IDC_AVI)->IsPressed());
    EXPECT_EQ(dlg_->m_recordLimit, 5);
    // A snapshot while recording is taken as at any other time.
    ASSERT_TRUE(PumpUntil([&] { return dlg_->Stream() && dlg_->Stream()->FrameCount() > 3; }, 60s));
    PressKey(VK_F2);
    ASSERT_TRUE(PumpUntil([&] { return !dlg_->pictures.empty(); }));
    ASSERT_EQ(FilesIn(Pictures()).size(), 1u);
    EXPECT_EQ(PngSize(FilesIn(Pictures())[0]), std::make_pair(640, 480));

    ASSERT_TRUE(PumpUntil([&] { return !dlg_->videos.empty(); }, 90s));
    EXPECT_EQ(g_isRecording, 0);
    EXPECT_FALSE(dlg_->ToggleButton(IDC_AVI)->IsPressed());
    EXPECT_FALSE(IsWindowVisible(Item(IDC_RECORD_COUNTER)));
    EXPECT_EQ(CountSound(u"#180"), 1);
    EXPECT_EQ(CountSound(u"#182"), 1);

    const std::string mp4 = ms::ToUtf8(dlg_->m_videoPath);
    EXPECT_TRUE(std::regex_match(fs::path(mp4).filename().string(), std::regex(R"(\d{14}\.mp4)")));
    EXPECT_EQ(dlg_->videos.back(), mp4 + ".png");
    EXPECT_TRUE(fs::exists(mp4 + ".png"));

    cv::VideoCapture video(mp4, cv::CAP_FFMPEG);
    ASSERT_TRUE(video.isOpened());
    cv::Mat frame;
    int frames = 0;
    double lastMs = 0;
    while (video.read(frame)) {
        ++frames;
        lastMs = video.get(cv::CAP_PROP_POS_MSEC);
        EXPECT_EQ(frame.cols, 640);
    }
    // The camera sends 10 frames a second: the count matches the file's duration at that rate.
    ASSERT_GT(frames, 10);
    const double expected = (lastMs / 1000.0 + 0.1) * 10.0;
    EXPECT_NEAR(frames, expected, expected * 0.2) << lastMs;
}

// A recording holds every frame the camera sent while it ran, at 10 and at 30 frames a second,
// from the stream that was already running (no second connection), its time stamps strictly
// increasing. The camera sends only the frames the test lets through (its hold), and each batch
// is waited for until the stream has handed its last frame on and waits for the camera again,
// on a silence clock that stands still, so that the count is exact however busy the machine;
// how long such a recording plays against the camera's time is a benchmark's question
// (bench/wifi/Recording_bench.cpp).
TEST_F(WifiRecordingTest, ARecordingHoldsEveryFrameTheCameraSentWhileItRan) {
    const StandingSilenceClock standing;
    for (double fps : {10.0, 30.0}) {
        SCOPED_TRACE(fps);
        ms::test::ResetSeams();
        ResetWifiGlobals();
        ms::test::TestCameraProcess camera(ms::test::TestCameraOptions{.fps = fps});
        ASSERT_TRUE(camera.Ready());
        ASSERT_TRUE(SendCameraGet(camera.HoldUrl(3)));
        Open();
        ASSERT_TRUE(PreviewUntilSize(u"640X480"));
        ASSERT_TRUE(HandedOn(3));
        Record(0);
        ASSERT_EQ(g_isRecording, 1);
        const int frames = static_cast<int>(3 * fps);
        ASSERT_TRUE(SendCameraGet(camera.HoldUrl(frames)));
        ASSERT_TRUE(HandedOn(3 + static_cast<unsigned long long>(frames)));
        PressKey(VK_F3);
        ASSERT_EQ(g_isRecording, 0);
        ASSERT_EQ(dlg_->videos.size(), 1u);
        const ms::test::Probe p = ms::test::ProbeFile(ms::ToUtf8(dlg_->m_videoPath));
        EXPECT_EQ(p.frames, frames) << p.text;
        EXPECT_TRUE(ms::test::StrictlyIncreasing(p.times)) << p.text;
        EXPECT_EQ(camera.StreamRequests(), 1);
        CloseRound();
    }
}

// A camera that sends nothing: the recording waits for its first frame without a counter (its
// time limit runs from that frame), and Stop says that nothing was recorded; no file is kept or
// listed.
TEST_F(WifiRecordingTest, ARecordingWithoutAFrameIsNeitherKeptNorListed) {
    TestCameraProcess camera("silent");
    ASSERT_TRUE(camera.Ready());
    Open();
    ms::test::UseTestTimerClock();
    Command(IDC_PREVIEW);
    Record(1);
    ASSERT_EQ(g_isRecording, 1);
    ms::test::AdvanceTestTimerClock(3s);
    EXPECT_EQ(g_isRecording, 1);
    EXPECT_FALSE(ms::test::TimerAlive(dlg_->m_hWnd, TIMER_RECORD_TICK));
    EXPECT_FALSE(IsWindowVisible(Item(IDC_RECORD_COUNTER)));
    EXPECT_EQ(CountSound(u"#182"), 0);
    PressKey(VK_F3);
    EXPECT_EQ(g_isRecording, 0);
    EXPECT_FALSE(dlg_->ToggleButton(IDC_AVI)->IsPressed());
    EXPECT_TRUE(dlg_->videos.empty());
    EXPECT_TRUE(FilesIn(Videos()).empty());
    EXPECT_EQ(CountBoxes(u"No picture came from the camera; nothing was recorded."), 1);
}

// A write that fails (a full disk; here a file-size limit, the same failed write) ends the
// recording at once: the window's timers stand still here, so the counter's second never comes
// to look. The record button is released and what the file kept is said and listed; a file
// whose first write failed is said as not written and leaves nothing behind.
TEST_F(WifiRecordingTest, TheFirstFailedWriteEndsTheRecordingAtOnce) {
    // The camera holds its frames until the limit stands, so that the recording's first write
    // is one that fails however slow the machine.
    const StandingSilenceClock standing;
    TestCameraProcess camera(ms::test::TestCameraOptions{.fps = 30});
    ASSERT_TRUE(camera.Ready());
    ASSERT_TRUE(SendCameraGet(camera.HoldUrl(3)));
    Open();
    ASSERT_TRUE(PreviewUntilSize(u"640X480"));
    ASSERT_TRUE(HandedOn(3));
    const std::u16string reason = ms::FromUtf8(std::strerror(EFBIG));
    struct Case {
        rlim_t room; // the largest file
        bool kept;
    };
    for (const Case& c : {Case{1, false}, Case{150000, true}}) {
        SCOPED_TRACE(c.room);
        fs::remove_all(Videos());
        fs::create_directories(Videos());
        dlg_->videos.clear();
        const size_t boxes = ms::test::ShownLog().size();
        ms::test::UseTestTimerClock();
        Record(0);
        ASSERT_EQ(g_isRecording, 1);
        const std::u16string video = dlg_->m_videoPath;
        bool ended = false;
        mstest::WriteInto({"full disk", Videos(), c.room, EFBIG}, [&] {
            ended = SendCameraGet(camera.HoldUrl(-1)) &&
                    PumpUntil([&] { return g_isRecording == 0; }, 90s);
        });
        ms::test::UseTestTimerClock(false);
        ASSERT_TRUE(ended);
        EXPECT_FALSE(dlg_->ToggleButton(IDC_AVI)->IsPressed());
        const std::vector<std::u16string> said = ms::test::BoxTextsSince(boxes);
        if (!c.kept) {
            EXPECT_EQ(said, std::vector<std::u16string>{u"The video file could not be written.\n" +
                                                        video + u"\n" + reason});
            EXPECT_TRUE(FilesIn(Videos()).empty());
            EXPECT_TRUE(dlg_->videos.empty());
            continue;
        }
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].rfind(u"Writing the video file failed; the recording was kept:\n" +
                                    video + u" (",
                                0),
                  0u)
            << ms::ToUtf8(said[0]);
        EXPECT_EQ(dlg_->videos, std::vector<std::string>{ms::ToUtf8(video) + ".png"});
        EXPECT_GT(ms::test::ProbeFile(ms::ToUtf8(video)).frames, 0);
    }
}

// Without the program's "video.png" no list picture can be made for a recording: it is listed
// all the same, by the name its picture would have, and no link to the missing picture is left
// behind as if it were one.
TEST_F(WifiRecordingTest, ARecordingWithoutTheProgramsPictureIsListedWithoutALinkToNothing) {
    TestCameraProcess camera("normal");
    ASSERT_TRUE(camera.Ready());
    fs::remove(program_ / "video.png");
    std::u16string video;
    ASSERT_NO_FATAL_FAILURE(RecordTenFrames(video));
    PressKey(VK_F3);
    ASSERT_EQ(g_isRecording, 0);
    const std::string mp4 = ms::ToUtf8(video);
    EXPECT_EQ(dlg_->videos, std::vector<std::string>{mp4 + ".png"});
    EXPECT_TRUE(fs::exists(mp4));
    EXPECT_FALSE(fs::exists(fs::symlink_status(mp4 + ".png")));
}

// The name a recording would take is taken by its companion picture alone (the recording was
// removed from outside, or another program wrote it): the recording takes the next free name and
// the picture stays as it was.
TEST_F(WifiRecordingTest, ARecordingLeavesAPictureOfItsNameAloneAndTakesTheNextName) {
    TestCameraProcess camera("normal");
    ASSERT_TRUE(camera.Ready());
    SYSTEMTIME t{};
    t.wYear = 2026, t.wMonth = 3, t.wDay = 4, t.wHour = 5, t.wMinute = 6, t.wSecond = 7;
    ms::SetTestClock(t);
    fs::create_directories(Videos());
    const fs::path picture = Videos() / "20260304050607.mp4.png";
    std::ofstream(picture, std::ios::binary) << "the operator's picture";
    std::u16string video;
    ASSERT_NO_FATAL_FAILURE(RecordTenFrames(video));
    PressKey(VK_F3);
    ASSERT_EQ(g_isRecording, 0);

    const fs::path recorded = Videos() / "20260304050607_2.mp4";
    EXPECT_EQ(ms::ToUtf8(video), recorded.string());
    EXPECT_TRUE(Bytes(picture) == "the operator's picture"); // not printed when replaced
    EXPECT_EQ(dlg_->videos, std::vector<std::string>{recorded.string() + ".png"});
    EXPECT_TRUE(fs::exists(recorded.string() + ".png"));
    EXPECT_GT(ms::test::ProbeFile(recorded.string()).frames, 5);
}

TEST_F(WifiRecordingTest, ClosingTheWindowWhileRecordingLeavesACompleteListedMp4) {
    TestCameraProcess camera("normal");
    ASSERT_TRUE(camera.Ready());
    Open();
    ASSERT_TRUE(PreviewUntilSize(u"640X480"));
    ms::test::AnswerDialog(IDD_WIFI_RECORDER_SETTING, [](HWND dialog) {
        CheckDlgButton(dialog, IDC_WR_TIME_LIMIT_ON, BST_UNCHECKED);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_WR_TIME_LIMIT_ON, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_WR_TIME_LIMIT_ON)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_WR_TIME_LIMIT)));
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    const unsigned long long before = dlg_->Stream()->FrameCount();
    PressKey(VK_F4);
    ASSERT_EQ(g_isRecording, 1);
    EXPECT_EQ(dlg_->m_recordLimit, 0x7FFFFFFF);
    ASSERT_TRUE(PumpUntil([&] { return dlg_->Stream()->FrameCount() > before + 20; }, 60s));
    const std::string mp4 = ms::ToUtf8(dlg_->m_videoPath);
    SendMessage(dlg_->m_hWnd, WM_CLOSE, 0, 0);
    ASSERT_FALSE(dlg_->videos.empty());
    EXPECT_EQ(dlg_->videos.back(), mp4 + ".png");
    cv::VideoCapture video(mp4, cv::CAP_FFMPEG);
    ASSERT_TRUE(video.isOpened());
    cv::Mat frame;
    int frames = 0;
    while (video.read(frame))
        ++frames;
    EXPECT_GT(frames, 5);
}

// A file a box names, with the length said of it.
struct SaidFile {
    std::string path;
    double seconds = -1;
};

// The files named by the one box that says `line`, then one file a line with its length
// "(N.N s)" (a no-break space before the s), then `why` (none: the box ends with the last
// file); empty when there is no such box or more than one.
std::vector<SaidFile> SaidFiles(const std::u16string& line, const std::u16string& why) {
    // The length and its unit, held together by a no-break space.
    const std::regex shape("^(.+) \\((\\d+\\.\\d)\u00A0s\\)$");
    std::vector<SaidFile> said;
    int boxes = 0;
    for (const auto& shown : ms::test::ShownLog()) {
        const std::u16string start = line + u"\n";
        const std::u16string end = why.empty() ? u"" : u"\n" + why;
        if (shown.kind != ms::test::Shown::MessageBox || shown.text.rfind(start, 0) != 0 ||
            shown.text.size() < start.size() + end.size() ||
            shown.text.compare(shown.text.size() - end.size(), end.size(), end) != 0)
            continue;
        ++boxes;
        std::istringstream lines(ms::ToUtf8(
            shown.text.substr(start.size(), shown.text.size() - start.size() - end.size())));
        said.clear();
        for (std::string each; std::getline(lines, each);) {
            std::smatch m;
            if (!std::regex_match(each, m, shape))
                return {};
            said.push_back(SaidFile{m[1], std::stod(m[2])});
        }
    }
    return boxes == 1 ? said : std::vector<SaidFile>{};
}

// The length said of `file` by the one box that says `line`, names that file alone and ends with
// `why`; -1 when there is no such box.
double KeptSeconds(const std::u16string& line, const std::u16string& file,
                   const std::u16string& why) {
    const std::vector<SaidFile> said = SaidFiles(line, why);
    return said.size() == 1 && said[0].path == ms::ToUtf8(file) ? said[0].seconds : -1;
}

// A stream that ends while recording: the recording ends there (closed, listed and said with
// why, its counter stopped at what the file holds), and the live view connects again by itself
// once the camera is back.
TEST_F(WifiRecordingTest, AStreamThatEndsEndsTheRecordingAndIsConnectedAgainByItself) {
    int streamPort = 0, httpPort = 0;
    std::u16string video;
    {
        TestCameraProcess camera("normal");
        ASSERT_TRUE(camera.Ready());
        streamPort = camera.StreamPort();
        httpPort = camera.HttpPort();
        ASSERT_NO_FATAL_FAILURE(RecordTenFrames(video));
        camera.Stop();
        ASSERT_TRUE(PumpUntil([&] { return g_isRecording == 0; }, 60s));
    }
    EXPECT_FALSE(IsWindowVisible(Item(IDC_RECORD_COUNTER)));
    EXPECT_FALSE(dlg_->ToggleButton(IDC_AVI)->IsPressed());
    ASSERT_EQ(dlg_->videos.size(), 1u);
    EXPECT_EQ(dlg_->videos[0], ms::ToUtf8(video) + ".png");
    const ms::test::Probe p = ms::test::ProbeFile(ms::ToUtf8(video));
    EXPECT_GT(p.frames, 10) << p.text;
    // Said as what happened: the stream ended, the file is kept (with the length it plays).
    const double said = KeptSeconds(u"The camera's stream ended; the recording was kept:", video,
                                    u"The connection to the camera was lost.");
    EXPECT_NEAR(said, p.duration, 0.11) << p.text;
    EXPECT_LE(dlg_->m_recordTicks, static_cast<int>(p.duration) + 1) << p.text;

    // The window's timers from here on run on the clock the test moves: each round moves it on
    // to the next attempt to connect.
    ms::test::UseTestTimerClock();
    TestCameraProcess again("normal", streamPort, httpPort);
    ASSERT_TRUE(again.Ready());
    ASSERT_TRUE(PumpUntil(
        [&] {
            ms::test::AdvanceTestTimerClock(2s);
            return dlg_->Stream() && dlg_->Stream()->Running() && dlg_->Stream()->FrameCount() > 2;
        },
        60s));
    EXPECT_GE(again.StreamRequests(), 1);
    EXPECT_EQ(g_isRecording, 0);
    EXPECT_EQ(CountAllBoxes(), 1);
}

// Frames that change size in one connection: the size line follows them, and a recording ends
// its file at the change and goes on in a new one; both play, each at its size.
TEST_F(WifiRecordingTest, ARecordingWhoseFramesChangeSizeGoesOnInANewFile) {
    TestCameraProcess camera("resize");
    ASSERT_TRUE(camera.Ready());
    std::u16string first;
    ASSERT_NO_FATAL_FAILURE(RecordTenFrames(first));
    // The camera changes its size and goes on in the same connection.
    ASSERT_TRUE(SendCameraGet(ResolutionUrl(ReadCameraLink(), 5)));
    ASSERT_TRUE(PumpUntil([&] { return SizeLine() == u"320X240"; }, 60s)) << ms::ToUtf8(SizeLine());
    ASSERT_TRUE(PumpUntil([&] { return dlg_->videos.size() == 1; }, 60s));
    EXPECT_EQ(g_isRecording, 1);
    const std::u16string second = dlg_->m_videoPath;
    EXPECT_NE(second, first);
    const unsigned long long resized = dlg_->Stream()->FrameCount();
    ASSERT_TRUE(PumpUntil([&] { return dlg_->Stream()->FrameCount() > resized + 10; }, 60s));
    PressKey(VK_F3);
    EXPECT_EQ(g_isRecording, 0);
    ASSERT_EQ(dlg_->videos.size(), 2u);
    EXPECT_EQ(dlg_->videos[0], ms::ToUtf8(first) + ".png");
    EXPECT_EQ(dlg_->videos[1], ms::ToUtf8(second) + ".png");
    EXPECT_EQ(camera.StreamRequests(), 1);
    EXPECT_EQ(CountAllBoxes(), 0);
    for (const auto& [file, width] : {std::pair{first, 640}, std::pair{second, 320}}) {
        SCOPED_TRACE(width);
        cv::VideoCapture played(ms::ToUtf8(file), cv::CAP_FFMPEG);
        ASSERT_TRUE(played.isOpened());
        cv::Mat frame;
        int frames = 0;
        while (played.read(frame)) {
            ++frames;
            EXPECT_EQ(frame.cols, width);
        }
        EXPECT_GT(frames, 5);
    }
}

// The recordings' files a window listed, in the order it listed them: the video folder holds
// those (and their companions) and nothing else.
std::vector<fs::path> ListedRecordings(const std::vector<std::string>& companions,
                                       const fs::path& folder) {
    std::vector<fs::path> mp4s, expected;
    for (const std::string& companion : companions) {
        mp4s.push_back(companion.substr(0, companion.size() - 4));
        expected.push_back(mp4s.back());
        expected.push_back(companion);
    }
    std::vector<fs::path> present;
    for (const auto& e : fs::directory_iterator(folder))
        present.push_back(e.path());
    std::sort(expected.begin(), expected.end());
    std::sort(present.begin(), present.end());
    EXPECT_EQ(present, expected);
    return mp4s;
}

// Every file decodes without a complaint, its time stamps strictly increasing.
void ExpectCleanFile(const fs::path& file, const ms::test::Probe& p) {
    EXPECT_TRUE(ms::test::StrictlyIncreasing(p.times)) << p.text;
    EXPECT_EQ(ms::test::DecodeErrors(file), "");
}

// A camera that keeps changing its picture size by itself, quickly or every 2.2 s: each change
// goes on in a new file that begins with the frame of the new size, and the third ends the
// recording, said once with the three files it kept, each with the length of its frames (at 10
// frames a second, a tenth of a second each). Every file decodes cleanly; those after the first
// hold every frame of their period.
TEST_F(WifiRecordingTest, ACameraThatKeepsChangingItsSizeEndsTheRecordingAfterThreeFiles) {
    for (const int every : {4, 22}) {
        SCOPED_TRACE(every);
        FreshRound();
        TestCameraProcess camera(
            ms::test::TestCameraOptions{.mode = "resize", .resizeEvery = every});
        ASSERT_TRUE(camera.Ready());
        Open();
        Command(IDC_PREVIEW);
        ASSERT_TRUE(
            PumpUntil([&] { return dlg_->Stream() && dlg_->Stream()->FrameCount() > 2; }, 60s));
        Record(0);
        ASSERT_EQ(g_isRecording, 1);
        ASSERT_TRUE(PumpUntil([&] { return g_isRecording == 0; }, 60s));
        EXPECT_FALSE(dlg_->ToggleButton(IDC_AVI)->IsPressed());
        const std::vector<fs::path> mp4s = ListedRecordings(dlg_->videos, Videos());
        ASSERT_EQ(mp4s.size(), 3u);
        const std::vector<SaidFile> said = SaidFiles(
            u"The camera keeps changing its picture size; the recording was ended and kept:", u"");
        ASSERT_EQ(said.size(), 3u);
        for (size_t i = 0; i < mp4s.size(); ++i) {
            SCOPED_TRACE(mp4s[i]);
            const ms::test::Probe p = ms::test::ProbeFile(mp4s[i]);
            ExpectCleanFile(mp4s[i], p);
            if (i == 0) {
                EXPECT_GE(p.frames, 1) << p.text;
                EXPECT_LE(p.frames, every) << p.text;
            } else {
                EXPECT_EQ(p.frames, every) << p.text;
            }
            EXPECT_EQ(said[i].path, mp4s[i].string());
            EXPECT_NEAR(said[i].seconds, p.duration, 0.051) << p.text;
            EXPECT_GE(said[i].seconds, 0.075 * p.frames) << p.text;
        }
        EXPECT_EQ(CountAllBoxes(), 1);
        EXPECT_EQ(camera.StreamRequests(), 1);
        CloseRound();
    }
}

// The operator's own size switches (F11 and the Video Setting's 320*240 in turn, each followed by
// the stream's restart) keep the recording going however many there are: a file per size and
// per restart, no box.
TEST_F(WifiRecordingTest, AnOperatorsSizeSwitchesKeepTheRecordingGoing) {
    TestCameraProcess camera(
        ms::test::TestCameraOptions{.mode = "resize", .width = 320, .height = 240});
    ASSERT_TRUE(camera.Ready());
    Open();
    ASSERT_TRUE(PreviewUntilSize(u"320X240"));
    // The camera makes its pictures of a size when it first sends that size, which on a busy
    // machine takes seconds: done before the recording.
    ASSERT_TRUE(SendCameraGet(ResolutionUrl(ReadCameraLink(), 3)));
    ASSERT_TRUE(PumpUntil([&] { return dlg_->Stream() && SizeLine() == u"640X480"; }, 60s));
    ASSERT_TRUE(SendCameraGet(ResolutionUrl(ReadCameraLink(), 5)));
    ASSERT_TRUE(PumpUntil([&] { return SizeLine() == u"320X240"; }, 60s));
    Record(0);
    ASSERT_EQ(g_isRecording, 1);
    // The restarts come when the test moves the window's clock.
    ms::test::UseTestTimerClock();
    auto framesCome = [&] {
        const unsigned long long before = dlg_->Stream()->FrameCount();
        return PumpUntil([&] { return dlg_->Stream()->FrameCount() > before + 3; }, 60s);
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(framesCome());
        const std::u16string previous = dlg_->m_videoPath;
        if (i % 2 == 0) {
            PressKey(VK_F11);
        } else {
            ms::test::AnswerDialog(IDD_WIFI_VIDEO_SETTING, [](HWND dialog) {
                SendDlgItemMessage(dialog, IDC_WV_RESOLUTION, CB_SETCURSEL, 0, 0);
                SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_WV_RESOLUTION, CBN_SELCHANGE),
                            reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_WV_RESOLUTION)));
                SendMessage(dialog, WM_COMMAND, IDOK, 0);
            });
            Command(IDC_SETTING);
        }
        // The camera changes its size in the running stream: the recording goes on in a file of
        // the new size; then the stream's restart begins another.
        ASSERT_TRUE(PumpUntil([&] { return dlg_->m_videoPath != previous; }, 60s));
        ASSERT_EQ(g_isRecording, 1);
        const std::u16string resized = dlg_->m_videoPath;
        ms::test::AdvanceTestTimerClock(5s);
        ASSERT_TRUE(PumpUntil([&] { return dlg_->m_videoPath != resized; }, 60s));
        ASSERT_EQ(g_isRecording, 1);
    }
    ASSERT_TRUE(framesCome());
    PressKey(VK_F3);
    EXPECT_EQ(g_isRecording, 0);
    EXPECT_EQ(CountAllBoxes(), 0);
    const std::vector<fs::path> mp4s = ListedRecordings(dlg_->videos, Videos());
    EXPECT_EQ(mp4s.size(), 9u);
    for (const fs::path& mp4 : mp4s) {
        SCOPED_TRACE(mp4);
        const ms::test::Probe p = ms::test::ProbeFile(mp4);
        EXPECT_GE(p.frames, 1) << p.text;
        ExpectCleanFile(mp4, p);
    }
}

// The recording ends right after its frames changed size: the new file holds the frame that
// showed the new size. Stop says nothing; a stream that ends says so with both files, each with
// its length.
TEST_F(WifiRecordingTest, AnEndRightAfterASizeChangeKeepsTheFrameThatShowedIt) {
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "Stop" : "the stream ends");
        FreshRound();
        TestCameraProcess camera("resize");
        ASSERT_TRUE(camera.Ready());
        std::u16string first;
        ASSERT_NO_FATAL_FAILURE(RecordTenFrames(first));
        // The camera holds its frames, changes its size and sends one frame of the new size.
        ASSERT_TRUE(SendCameraGet(camera.HoldUrl(0)));
        ASSERT_TRUE(SendCameraGet(ResolutionUrl(ReadCameraLink(), 5)));
        ASSERT_TRUE(SendCameraGet(camera.HoldUrl(1)));
        ASSERT_TRUE(PumpUntil([&] { return dlg_->videos.size() == 1; }, 60s));
        ASSERT_EQ(g_isRecording, 1);
        const std::u16string second = dlg_->m_videoPath;
        ASSERT_NE(second, first);
        if (stop) {
            PressKey(VK_F3);
        } else {
            camera.Stop();
            ASSERT_TRUE(PumpUntil([&] { return g_isRecording == 0; }, 60s));
        }
        EXPECT_EQ(g_isRecording, 0);
        const std::vector<fs::path> mp4s = ListedRecordings(dlg_->videos, Videos());
        ASSERT_EQ(mp4s, (std::vector<fs::path>{ms::ToUtf8(first), ms::ToUtf8(second)}));
        const ms::test::Probe p = ms::test::ProbeFile(mp4s[0]);
        EXPECT_GT(p.frames, 10) << p.text;
        const ms::test::Probe q = ms::test::ProbeFile(mp4s[1]);
        EXPECT_EQ(q.frames, 1) << q.text;
        EXPECT_EQ(ms::test::Run("ffprobe -v error -show_entries stream=width -of csv=p=0 '" +
                                mp4s[1].string() + "'"),
                  "320\n");
        if (stop) {
            EXPECT_EQ(CountAllBoxes(), 0);
        } else {
            EXPECT_EQ(CountAllBoxes(), 1);
            const std::vector<SaidFile> said =
                SaidFiles(u"The camera's stream ended; the recording was kept:",
                          u"The connection to the camera was lost.");
            ASSERT_EQ(said.size(), 2u);
            EXPECT_EQ(said[0].path, mp4s[0].string());
            EXPECT_NEAR(said[0].seconds, p.duration, 0.051) << p.text;
            EXPECT_EQ(said[1].path, mp4s[1].string());
            EXPECT_NEAR(said[1].seconds, q.duration, 0.051) << q.text;
        }
        CloseRound();
    }
}

// A recording confirmed while a lost stream waits to be connected again begins with the first
// frame of the next connection: no counter before it, then a file with the frames that came,
// listed at Stop without a word. When the camera keeps failing the recording waits, without a
// counter, and Stop says that nothing was recorded and why.
TEST_F(WifiRecordingTest, ARecordingConfirmedWhileTheStreamIsConnectedAgainWaitsForItsFrames) {
    for (const bool back : {true, false}) {
        SCOPED_TRACE(back ? "the camera is back" : "the camera keeps failing");
        FreshRound();
        TestCameraProcess camera("normal");
        ASSERT_TRUE(camera.Ready());
        Open();
        ASSERT_TRUE(PreviewUntilSize(u"640X480"));
        // The reconnection and the counter wait for the test's clock.
        ms::test::UseTestTimerClock();
        ASSERT_TRUE(SendCameraGet(camera.ModeUrl("close")));
        ASSERT_TRUE(PumpUntil(
            [&] { return ms::test::TimerAlive(dlg_->m_hWnd, TIMER_STREAM_RECONNECT); }, 60s));
        ASSERT_FALSE(dlg_->Stream()->Running());
        Record(0);
        ASSERT_EQ(g_isRecording, 1);
        EXPECT_TRUE(dlg_->ToggleButton(IDC_AVI)->IsPressed());
        if (back)
            ASSERT_TRUE(SendCameraGet(camera.ModeUrl("normal")));
        ms::test::AdvanceTestTimerClock(1900ms);
        EXPECT_FALSE(ms::test::TimerAlive(dlg_->m_hWnd, TIMER_RECORD_TICK));
        EXPECT_FALSE(IsWindowVisible(Item(IDC_RECORD_COUNTER)));
        const int requests = camera.StreamRequests();
        ms::test::AdvanceTestTimerClock(100ms); // connected again
        if (back) {
            ASSERT_TRUE(PumpUntil([&] { return dlg_->Stream()->FrameCount() > 30; }, 60s));
            // The poll finds the first frame in: the counter runs from there.
            ms::test::AdvanceTestTimerClock(100ms);
            EXPECT_TRUE(ms::test::TimerAlive(dlg_->m_hWnd, TIMER_RECORD_TICK));
            ms::test::AdvanceTestTimerClock(1s);
            EXPECT_EQ(Text(Item(IDC_RECORD_COUNTER)), u" 1 Seconds");
        } else {
            // The next stream ends too; the recording waits on.
            ASSERT_TRUE(PumpUntil(
                [&] {
                    return camera.StreamRequests() > requests &&
                           ms::test::TimerAlive(dlg_->m_hWnd, TIMER_STREAM_RECONNECT);
                },
                60s));
            EXPECT_EQ(g_isRecording, 1);
            EXPECT_FALSE(ms::test::TimerAlive(dlg_->m_hWnd, TIMER_RECORD_TICK));
            EXPECT_EQ(CountAllBoxes(), 0);
        }
        PressKey(VK_F3);
        EXPECT_EQ(g_isRecording, 0);
        if (back) {
            ASSERT_EQ(dlg_->videos.size(), 1u);
            const std::string mp4 = ms::ToUtf8(dlg_->m_videoPath);
            EXPECT_EQ(dlg_->videos[0], mp4 + ".png");
            EXPECT_EQ(FilesIn(Videos()), (std::vector<fs::path>{mp4, mp4 + ".png"}));
            const ms::test::Probe p = ms::test::ProbeFile(mp4);
            EXPECT_GE(p.frames, 30) << p.text;
            EXPECT_EQ(CountAllBoxes(), 0);
        } else {
            EXPECT_TRUE(dlg_->videos.empty());
            EXPECT_TRUE(FilesIn(Videos()).empty());
            EXPECT_EQ(CountBoxes(u"No picture came from the camera; nothing was recorded.\n"
                                 u"The connection to the camera was lost."),
                      1);
            EXPECT_EQ(CountAllBoxes(), 1);
        }
        CloseRound();
    }
}

} // namespace
