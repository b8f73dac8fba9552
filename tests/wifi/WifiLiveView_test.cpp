// Wavenor's road from the camera to the screen and the disk, against the test camera: Preview
// shows the stream and its size, F2 writes PNG snapshots that never overwrite one another, the
// camera ended mid-stream can be restarted, the frozen frame and its effects, and the failing
// cameras (refusing, silent, refusing authentication) leave the program answering with the texts
// it shows; the camera's settings are asked for without holding the window, and a refusal is said
// with its status. The recordings have their own tests (WifiRecording_test.cpp). Every wait is for
// an event (a size on the screen, a file, a listed item) with a generous bound.
#include "tests/wifi/WifiLiveFixture.h"

#include "capture/TimedCaptureDlg.h"
#include "kit/TimeNamedFile.h"

#include "tests/support/Mouse.h"
#include "tests/support/ShownBoxes.h"

#include <unistd.h>

namespace {

// The camera's log of the picture settings and resolution changes it answered, in order.
std::vector<ms::test::CameraRequestEntry> SettingRequests(const TestCameraProcess& camera) {
    std::vector<ms::test::CameraRequestEntry> asked;
    for (const auto& r : camera.Requests())
        if (r.query.count("action") || r.path == "/apply.cgi")
            asked.push_back(r);
    return asked;
}

// A slider of the Video Setting dialog dragged to `value` and let go.
void ReleaseSlider(HWND dialog, int id, int value) {
    HWND slider = GetDlgItem(dialog, id);
    SendMessage(slider, TBM_SETPOS, TRUE, value);
    NMHDR header{slider, static_cast<UINT_PTR>(id), static_cast<UINT>(NM_RELEASEDCAPTURE)};
    SendMessage(dialog, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&header));
}

TEST_F(WifiLiveViewTest, PreviewShowsTheStreamAndItsSizeFromOneStreamRequest) {
    TestCameraProcess camera("normal");
    ASSERT_TRUE(camera.Ready());
    Open();
    ms::test::UseTestTimerClock();
    Command(IDC_PREVIEW);
    EXPECT_EQ(Text(Item(IDC_VIDEO)), u"Connecting..., please wait.");
    EXPECT_EQ(g_previewState, 2);
    for (int id : {IDC_CAMERA, IDC_AVI, IDC_CLOCK, IDC_SETTING, IDC_EMAIL, IDC_MIRROR})
        EXPECT_TRUE(IsWindowEnabled(Item(id))) << id;
    ASSERT_TRUE(UntilSizeLine(u"640X480")) << ms::ToUtf8(SizeLine());
    ms::test::UseTestTimerClock(false);
    EXPECT_EQ(g_captureWidth, 640);
    EXPECT_EQ(g_captureHeight, 480);
    EXPECT_EQ(camera.StreamRequests(), 1);

    // The frames reach the video area: the test picture's white bar and gradient, not the
    // black of an empty area. The picture fills the 640 x 480 static exactly.
    QImage shown;
    ASSERT_TRUE(PumpUntil(
        [&] {
            shown = ms::test::GrabWindow(Item(IDC_VIDEO));
            if (shown.isNull())
                return false;
            int lit = 0, all = 0;
            for (int y = 4; y < shown.height(); y += 16)
                for (int x = 4; x < shown.width(); x += 16, ++all)
                    lit += qGray(shown.pixel(x, y)) > 60;
            return lit > all / 2;
        },
        30s));
    EXPECT_EQ(shown.width(), 640);
    EXPECT_EQ(shown.height(), 480);
}

// The video area's own text follows a change of language, from the chosen file: the prompt
// before the first Preview, and after it the connecting text, which a stalled stream shows too.
TEST_F(WifiLiveViewTest, TheVideoAreasTextFollowsAChangeOfLanguage) {
    for (const char* name : {"English1252.ini", "German1252.ini"})
        fs::copy_file(fs::path(MS_LANG_DIR) / name, program_ / name);
    TestCameraProcess camera("normal");
    ASSERT_TRUE(camera.Ready());
    Open();
    const struct {
        UINT command;
        const char16_t* prompt;
        const char16_t* connecting;
    } cases[] = {
        {ID_LANG_GERMAN, u"WiFi-Mikroskop verbinden und dann auf [Vorschau] klicken",
         u"Verbindung wird hergestellt, bitte warten..."},
        {ID_LANG_ENGLISH, u"Connect WiFi Microscope and then click [Preview]",
         u"Connecting..., please wait."},
    };
    for (const auto& c : cases) {
        SendMessage(dlg_->m_hWnd, WM_COMMAND, c.command, 0);
        EXPECT_EQ(Text(Item(IDC_VIDEO)), c.prompt);
    }
    Command(IDC_PREVIEW);
    for (const auto& c : cases) {
        SendMessage(dlg_->m_hWnd, WM_COMMAND, c.command, 0);
        EXPECT_EQ(Text(Item(IDC_VIDEO)), c.connecting);
    }
}

// A snapshot takes a frame younger than a second: with the stream's clock standing still, every
// frame is, however busy the machine.
TEST_F(WifiLiveViewTest, SnapshotsAreNamedByTheSecondListedAndNeverOverwritten) {
    TestCameraProcess camera("normal");
    ASSERT_TRUE(camera.Ready());
    const StandingSilenceClock standing;
    Open();
    // No stream, no picture.
    PressKey(VK_F2);
    EXPECT_TRUE(FilesIn(Pictures()).empty());
    ASSERT_TRUE(PreviewUntilSize(u"640X480"));

    PressKey(VK_F2);
    ASSERT_TRUE(PumpUntil([&] { return !dlg_->pictures.empty(); }));
    std::vector<fs::path> files = FilesIn(Pictures());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(std::regex_match(files[0].filename().string(), std::regex(R"(\d{14}\.png)")))
        << files[0];
    EXPECT_EQ(PngSize(files[0]), std::make_pair(640, 480));
    ASSERT_FALSE(dlg_->pictures.empty());
    EXPECT_EQ(dlg_->pictures.back(), files[0].string());
    EXPECT_EQ(CountSound(u"#181"), 1);

    // Two in one second (the clock stands still): two files, the first one unchanged, also
    // when the second is taken while the first is still being written.
    SYSTEMTIME t{};
    t.wYear = 2026, t.wMonth = 3, t.wDay = 4, t.wHour = 5, t.wMinute = 6, t.wSecond = 7;
    ms::SetTestClock(t);
    PressKey(VK_F2);
    ASSERT_TRUE(PumpUntil([&] { return dlg_->pictures.size() == 2; }));
    const fs::path first = Pictures() / "20260304050607.png";
    ASSERT_TRUE(fs::exists(first));
    const std::string before = Bytes(first);
    PressKey(VK_F2);
    ASSERT_TRUE(PumpUntil([&] { return dlg_->pictures.size() == 3; }));
    const fs::path second = Pictures() / "20260304050607_2.png";
    ASSERT_TRUE(fs::exists(second));
    EXPECT_EQ(Bytes(first), before);
    EXPECT_EQ(PngSize(second), std::make_pair(640, 480));
    PostMessage(dlg_->m_hWnd, WM_KEYDOWN, VK_F2, 0);
    PressKey(VK_F2);
    ASSERT_TRUE(PumpUntil([&] { return dlg_->pictures.size() == 5; }));
    EXPECT_EQ(PngSize(Pictures() / "20260304050607_3.png"), std::make_pair(640, 480));
    EXPECT_EQ(PngSize(Pictures() / "20260304050607_4.png"), std::make_pair(640, 480));
    EXPECT_EQ(FilesIn(Pictures()).size(), 5u);
    EXPECT_EQ(dlg_->pictures.back(), (Pictures() / "20260304050607_4.png").string());
    EXPECT_EQ(CountSound(u"#181"), 5);
}

// F2 takes the frame and returns: the picture is decoded, encoded and written by the snapshot
// writer's thread, and listed with the shutter sound once its file is complete. Closing the
// window with snapshots still to write writes and lists them first. (The stream's clock stands
// still: each F2 finds its frame young enough.)
TEST_F(WifiLiveViewTest, SnapshotsAreWrittenOffTheWindowsThreadAndClosingKeepsThem) {
    TestCameraProcess camera("normal");
    ASSERT_TRUE(camera.Ready());
    const StandingSilenceClock standing;
    Open();
    ASSERT_TRUE(PreviewUntilSize(u"640X480"));
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int entered = 0;
    wifi::SnapshotWriter::beforeWriteForTests = [&](const wifi::SnapshotWriter::Snapshot&) {
        std::unique_lock lock(mutex);
        ++entered;
        changed.notify_all();
        changed.wait(lock, [&] { return open; });
    };
    auto setGate = [&](bool opened) {
        std::lock_guard lock(mutex);
        open = opened;
        changed.notify_all();
    };
    auto untilEntered = [&](int n) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 60s, [&] { return entered >= n; });
    };
    // However the test ends, the writer is let go and gone before the hook and its gate.
    struct Cleanup {
        std::function<void()> run;
        ~Cleanup() { run(); }
    } cleanup{[&] {
        setGate(true);
        if (dlg_ && dlg_->m_hWnd)
            SendMessage(dlg_->m_hWnd, WM_CLOSE, 0, 0);
        wifi::SnapshotWriter::beforeWriteForTests = nullptr;
    }};

    // The key returned while the writer has not begun: nothing listed or heard yet, and on disk
    // only the empty file that claims the snapshot's name.
    PressKey(VK_F2);
    ASSERT_TRUE(untilEntered(1));
    ms::test::Pump();
    const std::vector<fs::path> claimed = FilesIn(Pictures());
    ASSERT_EQ(claimed.size(), 1u);
    EXPECT_EQ(fs::file_size(claimed[0]), 0u);
    EXPECT_TRUE(dlg_->pictures.empty());
    EXPECT_EQ(CountSound(u"#181"), 0);
    setGate(true);
    ASSERT_TRUE(PumpUntil([&] { return !dlg_->pictures.empty(); }));
    const std::vector<fs::path> files = FilesIn(Pictures());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(dlg_->pictures.back(), files[0].string());
    EXPECT_EQ(PngSize(files[0]), std::make_pair(640, 480));
    EXPECT_EQ(CountSound(u"#181"), 1);

    // Two more, the first held up: the window closes while both wait to be written.
    setGate(false);
    SYSTEMTIME t{};
    t.wYear = 2026, t.wMonth = 3, t.wDay = 4, t.wHour = 5, t.wMinute = 6, t.wSecond = 7;
    ms::SetTestClock(t);
    PressKey(VK_F2);
    PressKey(VK_F2);
    ASSERT_TRUE(untilEntered(2));
    setGate(true);
    SendMessage(dlg_->m_hWnd, WM_CLOSE, 0, 0);
    ASSERT_EQ(dlg_->pictures.size(), 3u);
    EXPECT_EQ(dlg_->pictures[1], (Pictures() / "20260304050607.png").string());
    EXPECT_EQ(dlg_->pictures[2], (Pictures() / "20260304050607_2.png").string());
    EXPECT_EQ(PngSize(Pictures() / "20260304050607.png"), std::make_pair(640, 480));
    EXPECT_EQ(PngSize(Pictures() / "20260304050607_2.png"), std::make_pair(640, 480));
    EXPECT_EQ(FilesIn(Pictures()).size(), 3u);
}

// Another instance of the program on the same picture folder takes a snapshot within the same
// second while this one's picture is still being written: the name was claimed before the
// picture went to the writer, so the other takes the next name, and each keeps its picture.
TEST_F(WifiLiveViewTest, AnotherInstancesSnapshotOfTheSameSecondTakesAnotherName) {
    TestCameraProcess camera("normal");
    ASSERT_TRUE(camera.Ready());
    const StandingSilenceClock standing;
    Open();
    ASSERT_TRUE(PreviewUntilSize(u"640X480"));
    SYSTEMTIME t{};
    t.wYear = 2026, t.wMonth = 3, t.wDay = 4, t.wHour = 5, t.wMinute = 6, t.wSecond = 7;
    ms::SetTestClock(t);
    std::u16string other; // the other instance's snapshot, written on the writer's thread
    wifi::SnapshotWriter::beforeWriteForTests = [&](const wifi::SnapshotWriter::Snapshot&) {
        if (ClaimTimeNamedFile(other, ms::FromUtf8(Pictures().string()), t, u".png"))
            std::ofstream(ms::ToUtf8(other), std::ios::binary) << "the other instance's picture";
    };
    PressKey(VK_F2);
    const bool listed = PumpUntil([&] { return !dlg_->pictures.empty(); });
    // Closing ends the writer's thread before its hook goes.
    SendMessage(dlg_->m_hWnd, WM_CLOSE, 0, 0);
    wifi::SnapshotWriter::beforeWriteForTests = nullptr;
    ASSERT_TRUE(listed);

    const fs::path own = Pictures() / "20260304050607.png";
    const fs::path others = Pictures() / "20260304050607_2.png";
    EXPECT_EQ(dlg_->pictures, std::vector<std::string>{own.string()});
    EXPECT_EQ(PngSize(own), std::make_pair(640, 480));
    EXPECT_EQ(ms::ToUtf8(other), others.string());
    EXPECT_EQ(Bytes(others), "the other instance's picture");
    EXPECT_EQ(FilesIn(Pictures()), (std::vector<fs::path>{own, others}));
}

// A camera that stops sending: after two seconds the area says so over the last frame, and a
// snapshot writes nothing, as its frame is older than a second; when frames come again both are
// as before. The camera holds its frames after the third, and the two seconds pass on the
// stream's clock, which the case moves.
TEST_F(WifiLiveViewTest, ACameraThatStopsSendingIsSaidAndGivesNoSnapshot) {
    TestCameraProcess camera("normal");
    ASSERT_TRUE(camera.Ready());
    const StandingSilenceClock standing;
    ASSERT_TRUE(SendCameraGet(camera.HoldUrl(3)));
    ASSERT_TRUE(OpenAndPreview());
    ASSERT_TRUE(HandedOn(3));
    EXPECT_FALSE(dlg_->VideoArea().ShowsStalledNotice());
    // Named by the second: the snapshot after the camera's return is told from any other.
    SYSTEMTIME t{};
    t.wYear = 2026, t.wMonth = 3, t.wDay = 4, t.wHour = 5, t.wMinute = 6, t.wSecond = 7;
    ms::SetTestClock(t);
    wifi::LiveStream::AdvanceTestSilenceClock(1500ms);
    PressKey(VK_F2);
    wifi::LiveStream::AdvanceTestSilenceClock(500ms);
    ASSERT_TRUE(PumpUntil([&] { return dlg_->VideoArea().ShowsStalledNotice(); }, 60s));
    EXPECT_EQ(Text(Item(IDC_VIDEO)), u"Connecting..., please wait.");
    PressKey(VK_F2);
    EXPECT_EQ(CountSound(u"#181"), 0);

    t.wSecond = 9;
    ms::SetTestClock(t);
    ASSERT_TRUE(SendCameraGet(camera.HoldUrl(-1)));
    ASSERT_TRUE(PumpUntil([&] { return !dlg_->VideoArea().ShowsStalledNotice(); }, 60s));
    PressKey(VK_F2);
    // The snapshots are written one after another: once this one is listed, an earlier one
    // would have been too.
    const std::string fresh = (Pictures() / "20260304050609.png").string();
    ASSERT_TRUE(
        PumpUntil([&] { return !dlg_->pictures.empty() && dlg_->pictures.back() == fresh; }));
    EXPECT_EQ(dlg_->pictures, std::vector<std::string>{fresh});
    EXPECT_EQ(FilesIn(Pictures()), std::vector<fs::path>{fresh});
}

// Captures that cannot be written are said with their path and leave no file: a snapshot into
// a folder that takes none and one whose disk fills (each with the system's reason), a
// recording whose file cannot be created, and a recording whose disk fills before its first
// frame; a recording whose disk fills later is ended and said as kept, with its length, and
// what it holds plays.
TEST_F(WifiLiveViewTest, CapturesThatCannotBeWrittenAreSaidWithThePath) {
    TestCameraProcess camera(ms::test::TestCameraOptions{.fps = 30});
    ASSERT_TRUE(camera.Ready());
    ASSERT_TRUE(OpenAndPreview());

    SYSTEMTIME t{};
    t.wYear = 2026, t.wMonth = 3, t.wDay = 4, t.wHour = 5, t.wMinute = 6, t.wSecond = 7;
    ms::SetTestClock(t);
    Unwritable(Pictures());
    PressKey(VK_F2);
    const std::u16string picture = ms::FromUtf8((Pictures() / "20260304050607.png").string());
    const auto saidWith = [&](int error) {
        return u"Picture Error\n" + picture + u"\n" + ms::FromUtf8(std::strerror(error));
    };
    EXPECT_TRUE(PumpUntil([&] { return CountBoxes(saidWith(ENOTDIR).c_str()) == 1; }));
    // The disk fills while the picture is written (a file-size limit gives the same failed
    // write).
    fs::remove(Pictures());
    fs::create_directories(Pictures());
    rlimit unlimited{};
    getrlimit(RLIMIT_FSIZE, &unlimited);
    const auto noSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = unlimited;
    tiny.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &tiny);
    PressKey(VK_F2);
    const bool full = PumpUntil([&] { return CountBoxes(saidWith(EFBIG).c_str()) == 1; });
    setrlimit(RLIMIT_FSIZE, &unlimited);
    signal(SIGXFSZ, noSignal);
    EXPECT_TRUE(full);
    EXPECT_TRUE(FilesIn(Pictures()).empty());
    EXPECT_TRUE(dlg_->pictures.empty());
    EXPECT_EQ(CountSound(u"#181"), 0);

    fs::create_directories(Videos());
    Unwritable(Videos());
    Record(5);
    EXPECT_EQ(g_isRecording, 0);
    EXPECT_FALSE(dlg_->ToggleButton(IDC_AVI)->IsPressed());
    const std::u16string video = ms::FromUtf8((Videos() / "20260304050607.mp4").string());
    int created = 0;
    for (const auto& shown : ms::test::ShownLog())
        created +=
            shown.kind == ms::test::Shown::MessageBox &&
            shown.text.rfind(u"The video file could not be created.\n" + video + u"\n", 0) == 0;
    EXPECT_EQ(created, 1);

    // The disk fills while recording (a file-size limit gives the same failed write): what the
    // file holds is said as kept, with the length ffprobe reads, and is listed; a file left
    // without a frame is said as not written, and is gone.
    struct Case {
        rlim_t room;
        bool kept;
    };
    for (const Case& c : {Case{150000, true}, Case{2000, false}}) {
        SCOPED_TRACE(c.room);
        fs::remove_all(Videos());
        fs::create_directories(Videos());
        const size_t boxes = ms::test::ShownLog().size();
        dlg_->videos.clear();
        rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        const auto previous = signal(SIGXFSZ, SIG_IGN);
        // The camera holds its frames until the limit is set: the first frame written must meet
        // it, however soon after the confirmation the stream's thread comes to write it.
        ASSERT_TRUE(SendCameraGet(camera.HoldUrl(0)));
        Record(0);
        ASSERT_EQ(g_isRecording, 1);
        rlimit small = before;
        small.rlim_cur = c.room;
        setrlimit(RLIMIT_FSIZE, &small);
        ASSERT_TRUE(SendCameraGet(camera.HoldUrl(-1)));
        const bool ended = PumpUntil([&] { return g_isRecording == 0; }, 90s);
        setrlimit(RLIMIT_FSIZE, &before);
        signal(SIGXFSZ, previous);
        ASSERT_TRUE(ended);
        const std::vector<std::u16string> said = ms::test::BoxTextsSince(boxes);
        const std::u16string reason = ms::FromUtf8(std::strerror(EFBIG));
        ASSERT_EQ(fs::exists(ms::ToUtf8(video)), c.kept);
        if (!c.kept) {
            EXPECT_EQ(said, std::vector<std::u16string>{u"The video file could not be written.\n" +
                                                        video + u"\n" + reason});
            EXPECT_TRUE(dlg_->videos.empty());
            EXPECT_TRUE(FilesIn(Videos()).empty());
            continue;
        }
        ASSERT_EQ(dlg_->videos.size(), 1u);
        const ms::test::Probe p = ms::test::ProbeFile(ms::ToUtf8(video));
        EXPECT_GT(p.frames, 5) << p.text;
        EXPECT_TRUE(ms::test::StrictlyIncreasing(p.times));
        // "<video> (<seconds> s)": the length of what plays, to the tenth (a frame's time).
        const std::u16string kept = u"Writing the video file failed; the recording was kept:\n";
        ASSERT_EQ(said.size(), 1u);
        ASSERT_EQ(said[0].rfind(kept + video + u" (", 0), 0u) << ms::ToUtf8(said[0]);
        const std::u16string rest = said[0].substr(kept.size() + video.size() + 2);
        ASSERT_EQ(rest.substr(rest.find(u"\u00A0")), u"\u00A0s)\n" + reason);
        EXPECT_NEAR(std::stod(ms::ToUtf8(rest.substr(0, rest.find(u"\u00A0")))), p.duration, 0.11);
    }
}

TEST_F(WifiLiveViewTest, TheCameraEndedMidStreamCanBeRestartedWithPreview) {
    int streamPort = 0, httpPort = 0;
    {
        TestCameraProcess camera("normal");
        ASSERT_TRUE(camera.Ready());
        streamPort = camera.StreamPort();
        httpPort = camera.HttpPort();
        Open();
        ASSERT_TRUE(PreviewUntilSize(u"640X480"));
        camera.Stop();
        ASSERT_TRUE(PumpUntil([&] { return !dlg_->Stream()->Running(); }, 60s));
    }
    // The window answers without a camera and keeps its last size.
    PressKey(VK_F2);
    EXPECT_TRUE(IsWindow(dlg_->m_hWnd));
    EXPECT_EQ(SizeLine(), u"640X480");

    TestCameraProcess again("normal", streamPort, httpPort);
    ASSERT_TRUE(again.Ready());
    Command(IDC_PREVIEW);
    ASSERT_TRUE(PumpUntil([&] { return dlg_->Stream() && dlg_->Stream()->FrameCount() > 2; }, 60s));
    EXPECT_EQ(again.StreamRequests(), 1);
}

// The video area's text as the area draws it at its size: every line lies inside the area, and
// the lines in order make up the text, its start first.
void ExpectAreaTextInSight(HWND area) {
    RECT client{};
    GetClientRect(area, &client);
    const std::u16string text = Text(area);
    HDC dc = ms::CreateRecordingDC(client.right, client.bottom);
    CLiveVideoWnd::DrawAreaText(dc, client, text, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)),
                                false);
    std::u16string drawn;
    for (const ms::GdiCall& call : ms::TakeRecordedCalls(dc)) {
        if (call.name != "TextOut")
            continue;
        SIZE size{};
        GetTextExtentPoint32(dc, call.text.c_str(), static_cast<int>(call.text.size()), &size);
        EXPECT_GE(call.args[0], 0) << ms::ToUtf8(call.text);
        EXPECT_LE(call.args[0] + size.cx, client.right) << ms::ToUtf8(call.text);
        EXPECT_GE(call.args[1], 0);
        EXPECT_LE(call.args[1] + size.cy, client.bottom);
        drawn += (drawn.empty() ? u"" : u" ") + call.text;
    }
    EXPECT_EQ(drawn, text);
    DeleteDC(dc);
}

// A word wider than the area goes on over lines of the area's width, a character of two UTF-16
// units never split; the text's start stays on the first line.
TEST_F(WifiLiveViewTest, TheAreaBreaksAWordWiderThanItself) {
    HDC dc = ms::CreateRecordingDC(200, 100);
    std::u16string faces;
    for (int i = 0; i < 40; ++i)
        faces += u"\U0001F600";
    for (const std::u16string& word : {std::u16string(80, u'x'), faces}) {
        const std::vector<std::u16string> lines =
            CLiveVideoWnd::AreaTextLines(dc, u"Refused: " + word, 200);
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0], u"Refused:");
        std::u16string rest;
        for (size_t i = 1; i < lines.size(); ++i) {
            SIZE size{};
            GetTextExtentPoint32(dc, lines[i].c_str(), static_cast<int>(lines[i].size()), &size);
            EXPECT_LE(size.cx, 200);
            EXPECT_FALSE(lines[i][0] >= 0xDC00 && lines[i][0] <= 0xDFFF);
            rest += lines[i];
        }
        EXPECT_EQ(rest, word);
    }
    DeleteDC(dc);
}

// A camera that refuses the stream, answers with what is no valid HTTP, or sends a part larger
// than any picture: the video area says so, once, while the stream is tried again; the camera's
// words are printable and cut, and the text, however long, stays in sight from its start.
TEST_F(WifiLiveViewTest, ARefusedStreamOrAPartLargerThanAnyPictureIsSaidOnce) {
    struct Case {
        ms::test::TestCameraOptions camera;
        const char16_t* text;
    };
    for (const Case& c :
         {Case{{.mode = "unauthorized"}, u"The camera refused the stream: HTTP 401 Unauthorized"},
          Case{{.mode = "error500"},
               u"The camera refused the stream: HTTP 500 Internal Server Error"},
          // A reason of 10 kB with backspace and DEL bytes.
          Case{{.mode = "status"},
               u"The camera refused the stream: HTTP 500 The camera is busy "
               u"recording to its card; try again when it"},
          Case{{.mode = "status", .statusLine = "HTTP/1.1 4294967796 Internal Server Error"},
               u"The camera's answer is not valid HTTP: HTTP/1.1 4294967796 Internal Server "
               u"Error"},
          Case{{.mode = "huge"},
               u"The camera sent a picture larger than 32 MB; the connection was closed."},
          Case{{.mode = "endless"},
               u"The camera sent a picture larger than 32 MB; the connection was closed."}}) {
        SCOPED_TRACE(c.camera.mode + " " + c.camera.statusLine);
        ms::test::ResetSeams();
        ResetWifiGlobals();
        TestCameraProcess camera(c.camera);
        ASSERT_TRUE(camera.Ready());
        // The window's timers run on the clock the test moves.
        ms::test::UseTestTimerClock();
        Open();
        Command(IDC_PREVIEW);
        ASSERT_TRUE(PumpUntil([&] { return Text(Item(IDC_VIDEO)) == c.text; }, 60s))
            << ms::ToUtf8(Text(Item(IDC_VIDEO)));
        // The stream is connected again 2 s after its end.
        const int requests = camera.StreamRequests();
        ms::test::AdvanceTestTimerClock(1999ms);
        EXPECT_TRUE(ms::test::TimerAlive(dlg_->m_hWnd, TIMER_STREAM_RECONNECT));
        ms::test::AdvanceTestTimerClock(1ms);
        ASSERT_TRUE(PumpUntil([&] { return camera.StreamRequests() > requests; }, 60s));
        ms::test::Pump();
        EXPECT_EQ(Text(Item(IDC_VIDEO)), c.text);
        EXPECT_EQ(CountAllBoxes(), 0);
        ExpectAreaTextInSight(Item(IDC_VIDEO));
        CloseRound();
    }
}

TEST_F(WifiLiveViewTest, VideoSettingSendsTheSixDefaultsAndAResolutionRestartsTheStream) {
    TestCameraProcess camera("normal");
    ASSERT_TRUE(camera.Ready());
    Open();
    ASSERT_TRUE(PreviewUntilSize(u"640X480"));
    std::vector<std::u16string> edits;
    ms::test::AnswerDialog(IDD_WIFI_VIDEO_SETTING, [&](HWND dialog) {
        EXPECT_EQ(Text(dialog), u"Video Setting");
        EXPECT_EQ(SendDlgItemMessage(dialog, IDC_WV_RESOLUTION, CB_GETCURSEL, 0, 0), 1);
        for (int id : {IDC_WV_BRIGHTNESS_VALUE, IDC_WV_CONTRAST_VALUE, IDC_WV_SATURATION_VALUE,
                       IDC_WV_HUE_VALUE, IDC_WV_GAMMA_VALUE, IDC_WV_SHARPNESS_VALUE})
            edits.push_back(Text(GetDlgItem(dialog, id)));
        // Hue one step above its lowest value: the first click down sends -15, the second
        // sends nothing.
        SendDlgItemMessage(dialog, IDC_WV_HUE_SLIDER, TBM_SETPOS, TRUE, -14);
        for (int i = 0; i < 2; ++i)
            SendMessage(dialog, WM_VSCROLL, SB_LINEDOWN,
                        reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_WV_HUE_SPIN)));
        EXPECT_EQ(Text(GetDlgItem(dialog, IDC_WV_HUE_VALUE)), u"-15");
        SendDlgItemMessage(dialog, IDC_WV_RESOLUTION, CB_SETCURSEL, 0, 0);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_WV_RESOLUTION, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_WV_RESOLUTION)));
        // OK and Exit wait for the camera's answer; the list keeps the entry it took.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
        EXPECT_TRUE(PumpUntil([&] { return IsWindowEnabled(GetDlgItem(dialog, IDOK)) != 0; }));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDCANCEL)));
        EXPECT_EQ(SendDlgItemMessage(dialog, IDC_WV_RESOLUTION, CB_GETCURSEL, 0, 0), 0);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    ms::test::UseTestTimerClock();
    Command(IDC_SETTING);
    EXPECT_EQ(edits, (std::vector<std::u16string>{u"100", u"41", u"31", u"-2", u"5", u"0"}));
    EXPECT_EQ(CountAllBoxes(), 0);

    struct Expected {
        const char* id;
        const char* value;
    };
    const Expected expected[] = {{"9963776", "100"}, {"9963777", "41"}, {"9963778", "31"},
                                 {"9963779", "-2"},  {"9963792", "5"},  {"9963803", "0"},
                                 {"9963779", "-15"}};
    const std::vector<ms::test::CameraRequestEntry> asked = SettingRequests(camera);
    ASSERT_EQ(asked.size(), std::size(expected) + 1);
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(asked[i].port, "stream");
        EXPECT_EQ(asked[i].query.at("action"), "command");
        EXPECT_EQ(asked[i].query.at("id"), expected[i].id);
        EXPECT_EQ(asked[i].query.at("value"), expected[i].value);
        EXPECT_EQ(asked[i].query.at("group"), "01");
        EXPECT_EQ(asked[i].auth, "opera:tulip");
    }
    EXPECT_EQ(asked.back().port, "http");
    EXPECT_EQ(asked.back().query.at("video_idx"), "5");
    EXPECT_EQ(asked.back().auth, "opera:tulip");

    // The stream restarts by itself in the new size, 5 s after the change.
    EXPECT_TRUE(ms::test::TimerAlive(dlg_->m_hWnd, TIMER_STREAM_RESTART));
    ms::test::AdvanceTestTimerClock(4999ms);
    EXPECT_TRUE(ms::test::TimerAlive(dlg_->m_hWnd, TIMER_STREAM_RESTART));
    EXPECT_EQ(camera.StreamRequests(), 1);
    ASSERT_TRUE(UntilSizeLine(u"320X240")) << ms::ToUtf8(SizeLine());
    EXPECT_FALSE(ms::test::TimerAlive(dlg_->m_hWnd, TIMER_STREAM_RESTART));
    EXPECT_EQ(camera.StreamRequests(), 2);
}

// The failing cameras: the stream never comes (the texts stay, or say what the camera
// answered); a change of resolution the camera did not take is said once, with the status the
// camera answered when it answered one, shows no new size and restarts nothing; the Video Setting
// dialog's six defaults stop at the first that fails, said once, also when the dialog closed
// before the answer came. A camera that never answers is said once each request's time-out
// ran out.
TEST_F(WifiLiveViewTest, FailingCamerasLeaveTheTextsAndTheProgramAnswering) {
    struct Case {
        const char* mode;
        const char16_t* text;
        const char16_t* box;
    };
    for (const Case& c :
         {Case{"refuse", u"Connecting..., please wait.", u"set format error"},
          Case{"unauthorized", u"The camera refused the stream: HTTP 401 Unauthorized",
               u"set format error\nHTTP 401 Unauthorized"},
          Case{"error500", u"The camera refused the stream: HTTP 500 Internal Server Error",
               u"set format error\nHTTP 500 Internal Server Error"},
          Case{"silent", u"Connecting..., please wait.", u"set format error"}}) {
        SCOPED_TRACE(c.mode);
        ms::test::ResetSeams();
        ResetWifiGlobals();
        TestCameraProcess camera(c.mode);
        ASSERT_TRUE(camera.Ready());
        // The window's timers run on the clock the test moves.
        ms::test::UseTestTimerClock();
        Open();
        Command(IDC_PREVIEW);
        EXPECT_EQ(Text(Item(IDC_VIDEO)), u"Connecting..., please wait.");
        // The first-frame poll runs twice, finds no size and goes on polling.
        ASSERT_TRUE(ms::test::TimerAlive(dlg_->m_hWnd, TIMER_FIRST_FRAME));
        ms::test::AdvanceTestTimerClock(6s);
        EXPECT_TRUE(ms::test::TimerAlive(dlg_->m_hWnd, TIMER_FIRST_FRAME));
        EXPECT_EQ(SizeLine(), u"");
        EXPECT_TRUE(PumpUntil([&] { return Text(Item(IDC_VIDEO)) == c.text; }, 60s))
            << ms::ToUtf8(Text(Item(IDC_VIDEO)));

        // One resolution command: one request, said when its answer comes.
        PressKey(VK_F11);
        EXPECT_TRUE(PumpUntil([&] { return CountBoxes(c.box) == 1; }));
        EXPECT_FALSE(ms::test::TimerAlive(dlg_->m_hWnd, TIMER_STREAM_RESTART));
        EXPECT_FALSE(g_streamRestartDue);
        EXPECT_EQ(SizeLine(), u"");
        // The Video Setting dialog sends its six defaults at every opening, up to the first
        // that fails; closed at once, it leaves the box to the main window.
        ms::test::PressInDialog(IDD_WIFI_VIDEO_SETTING, IDCANCEL);
        Command(IDC_SETTING);
        EXPECT_TRUE(PumpUntil([&] { return CountBoxes(c.box) == 2; }));
        EXPECT_EQ(CountAllBoxes(), 2);
        if (std::string(c.mode) != "refuse") {
            int commands = 0;
            for (auto r : camera.Requests())
                commands +=
                    r.port == "stream" && r.query["action"] == "command" && r.auth == "opera:tulip";
            EXPECT_EQ(commands, 1);
        }
        CloseRound();
    }
}

// A camera that refuses a setting (refused authentication, or a status line of its own, whose
// reason is shown printable and cut) is said with its status, once per request it refused, and
// the Video Setting dialog never shows a value the camera refused: the slider goes back to the
// value the camera took last, the resolution list to its entry (OK and Exit back too), and a
// refused Default leaves each slider at what the camera kept.
TEST_F(WifiLiveViewTest, ARefusedSettingIsSaidWithItsStatusAndTheDialogShowsWhatTheCameraKept) {
    const struct {
        const char* mode;
        const char16_t* box;
    } cases[] = {
        {"unauthorized", u"set format error\nHTTP 401 Unauthorized"},
        {"status", u"set format error\nHTTP 500 The camera is busy recording to its card; try "
                   u"again when it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        FreshRound();
        TestCameraProcess camera("normal");
        ASSERT_TRUE(camera.Ready());
        Open();
        ms::test::AnswerDialog(IDD_WIFI_VIDEO_SETTING, [&](HWND dialog) {
            const auto position = [&](int slider) {
                return SendDlgItemMessage(dialog, slider, TBM_GETPOS, 0, 0);
            };
            // The camera takes the defaults and a brightness of 152, then refuses.
            ReleaseSlider(dialog, IDC_WV_BRIGHTNESS_SLIDER, 152);
            ASSERT_TRUE(PumpUntil([&] { return SettingRequests(camera).size() == 7; }));
            ASSERT_TRUE(SendCameraGet(camera.ModeUrl(c.mode)));
            ReleaseSlider(dialog, IDC_WV_BRIGHTNESS_SLIDER, 200);
            EXPECT_TRUE(PumpUntil([&] { return CountBoxes(c.box) == 1; }));
            EXPECT_EQ(position(IDC_WV_BRIGHTNESS_SLIDER), 152);
            EXPECT_EQ(Text(GetDlgItem(dialog, IDC_WV_BRIGHTNESS_VALUE)), u"152");

            SendDlgItemMessage(dialog, IDC_WV_RESOLUTION, CB_SETCURSEL, 0, 0);
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_WV_RESOLUTION, CBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_WV_RESOLUTION)));
            EXPECT_TRUE(PumpUntil([&] { return CountBoxes(c.box) == 2; }));
            EXPECT_EQ(SendDlgItemMessage(dialog, IDC_WV_RESOLUTION, CB_GETCURSEL, 0, 0), 2);
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDCANCEL)));
            EXPECT_FALSE(ms::test::TimerAlive(dlg_->m_hWnd, TIMER_STREAM_RESTART));
            EXPECT_FALSE(g_streamRestartDue);

            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_WV_DEFAULT, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_WV_DEFAULT)));
            EXPECT_TRUE(PumpUntil([&] { return CountBoxes(c.box) == 3; }));
            EXPECT_EQ(position(IDC_WV_BRIGHTNESS_SLIDER), 152);
            EXPECT_EQ(position(IDC_WV_CONTRAST_SLIDER), 41);
            SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        Command(IDC_SETTING);
        EXPECT_EQ(CountAllBoxes(), 3);
        // Each request asked once; the refused Default stopped at its first.
        const std::vector<ms::test::CameraRequestEntry> asked = SettingRequests(camera);
        ASSERT_EQ(asked.size(), 10u);
        EXPECT_EQ(asked[7].query.at("value"), "200");
        EXPECT_EQ(asked[8].query.at("video_idx"), "5");
        EXPECT_EQ(asked[9].query.at("value"), "100");
        CloseRound();
    }
}

// A camera that holds its answers holds neither the window nor the live view: frames are painted
// while a change of resolution waits; the requests reach the camera in the order asked; a Video
// Setting dialog closed before its answers came leaves them to the main window, which says a
// run of one refusal once, and again for a job asked after its box; a window closed with a
// request in flight calls it off.
TEST_F(WifiLiveViewTest, ACameraThatHoldsItsAnswersHoldsNeitherTheWindowNorTheLiveView) {
    // The requests wait for the test, not for a time-out.
    SetCameraRequestTimeoutForTests(600);
    struct TimeoutBack {
        ~TimeoutBack() { SetCameraRequestTimeoutForTests(0); }
    } timeoutBack;
    TestCameraProcess camera("normal");
    ASSERT_TRUE(camera.Ready());
    ASSERT_TRUE(OpenAndPreview());
    ASSERT_TRUE(SendCameraGet(camera.HoldAnswersUrl(true)));
    PressKey(VK_F11);
    EXPECT_EQ(CountAllBoxes(), 0);
    const unsigned long long painted = dlg_->Stream()->PaintedFrame();
    EXPECT_TRUE(PumpUntil([&] { return dlg_->Stream()->PaintedFrame() > painted + 3; }));
    PressKey(VK_F12);
    ms::test::AnswerDialog(IDD_WIFI_VIDEO_SETTING, [&](HWND dialog) {
        ReleaseSlider(dialog, IDC_WV_CONTRAST_SLIDER, 77);
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    Command(IDC_SETTING);
    EXPECT_EQ(CountAllBoxes(), 0);
    EXPECT_EQ(SizeLine(), u"640X480");

    // Let go as refusals: each job sent, in the order asked, and the run said once; no size
    // claimed. A job asked after the box is said again; its answer follows the run's.
    ASSERT_TRUE(SendCameraGet(camera.ModeUrl("error500")));
    ASSERT_TRUE(SendCameraGet(camera.HoldAnswersUrl(false)));
    const char16_t* refused = u"set format error\nHTTP 500 Internal Server Error";
    EXPECT_TRUE(PumpUntil([&] { return CountBoxes(refused) == 1; }));
    PressKey(VK_F12);
    EXPECT_TRUE(
        PumpUntil([&] { return SettingRequests(camera).size() == 5 && !g_streamRestartDue; }));
    EXPECT_EQ(CountBoxes(refused), 2);
    const std::vector<ms::test::CameraRequestEntry> asked = SettingRequests(camera);
    ASSERT_EQ(asked.size(), 5u);
    EXPECT_EQ(asked[0].query.at("video_idx"), "3");
    EXPECT_EQ(asked[1].query.at("video_idx"), "4");
    EXPECT_EQ(asked[2].query.at("id"), "9963776"); // the first default, refused
    EXPECT_EQ(asked[3].query.at("value"), "77");
    EXPECT_EQ(asked[4].query.at("video_idx"), "4");
    EXPECT_EQ(SizeLine(), u"640X480");
    EXPECT_FALSE(ms::test::TimerAlive(dlg_->m_hWnd, TIMER_STREAM_RESTART));

    ASSERT_TRUE(SendCameraGet(camera.HoldAnswersUrl(true)));
    PressKey(VK_F11);
    CloseRound();
    EXPECT_EQ(CountAllBoxes(), 2);
}

// A camera that holds its answers gets, of the values of a control asked meanwhile, the last:
// a value not sent yet gives way to the next of its control, also past another control's, but
// never past a size switch or the defaults asked after it, so that the camera ends with what
// was asked last. The dialog shows what the camera took.
TEST_F(WifiLiveViewTest, ACameraThatHoldsItsAnswersGetsTheLastValueOfEachControl) {
    SetCameraRequestTimeoutForTests(600);
    struct TimeoutBack {
        ~TimeoutBack() { SetCameraRequestTimeoutForTests(0); }
    } timeoutBack;
    TestCameraProcess camera("normal");
    ASSERT_TRUE(camera.Ready());
    Open();
    ASSERT_TRUE(SendCameraGet(camera.HoldAnswersUrl(true)));
    ms::test::AnswerDialog(IDD_WIFI_VIDEO_SETTING, [&](HWND dialog) {
        // The defaults wait for the camera meanwhile.
        for (int value = 101; value <= 120; ++value)
            ReleaseSlider(dialog, IDC_WV_BRIGHTNESS_SLIDER, value);
        ReleaseSlider(dialog, IDC_WV_CONTRAST_SLIDER, 50);
        ReleaseSlider(dialog, IDC_WV_CONTRAST_SLIDER, 60);
        ReleaseSlider(dialog, IDC_WV_BRIGHTNESS_SLIDER, 130);
        for (int click = 0; click < 2; ++click)
            SendMessage(dialog, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0),
                        reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_WV_GAMMA_SPIN)));
        SendDlgItemMessage(dialog, IDC_WV_RESOLUTION, CB_SETCURSEL, 0, 0);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_WV_RESOLUTION, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_WV_RESOLUTION)));
        ReleaseSlider(dialog, IDC_WV_BRIGHTNESS_SLIDER, 140);
        ReleaseSlider(dialog, IDC_WV_BRIGHTNESS_SLIDER, 150);

        // The size switch's answer lets Exit go; the last Brightness follows it.
        ASSERT_TRUE(SendCameraGet(camera.HoldAnswersUrl(false)));
        ASSERT_TRUE(PumpUntil([&] {
            return SettingRequests(camera).size() == 11 &&
                   IsWindowEnabled(GetDlgItem(dialog, IDCANCEL));
        }));
        const auto position = [&](int slider) {
            return SendDlgItemMessage(dialog, slider, TBM_GETPOS, 0, 0);
        };
        EXPECT_EQ(position(IDC_WV_BRIGHTNESS_SLIDER), 150);
        EXPECT_EQ(Text(GetDlgItem(dialog, IDC_WV_BRIGHTNESS_VALUE)), u"150");
        EXPECT_EQ(position(IDC_WV_CONTRAST_SLIDER), 60);
        EXPECT_EQ(position(IDC_WV_GAMMA_SLIDER), 3);
        EXPECT_EQ(SendDlgItemMessage(dialog, IDC_WV_RESOLUTION, CB_GETCURSEL, 0, 0), 0);
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    Command(IDC_SETTING);
    EXPECT_EQ(CountAllBoxes(), 0);
    std::vector<std::string> asked;
    for (const ms::test::CameraRequestEntry& r : SettingRequests(camera))
        asked.push_back(r.query.count("video_idx") ? "size " + r.query.at("video_idx")
                                                   : r.query.at("id") + "=" + r.query.at("value"));
    const std::vector<std::string> expected = {
        "9963776=100", "9963777=41", "9963778=31", "9963779=-2", "9963792=5",  "9963803=0",
        "9963776=130", "9963777=60", "9963792=3",  "size 5",     "9963776=150"};
    EXPECT_EQ(asked, expected);
}

} // namespace

namespace {

// Two pictures every 3 seconds with the test clock: the first in the start second, the second
// 3 seconds later on the clock, each a PNG named by its second and listed; the dialog shows
// Wavenor's defaults and closes itself one interval after the last picture.
TEST_F(WifiLiveViewTest, TimedCaptureTakesEachPictureOneIntervalApart) {
    TestCameraProcess camera("normal");
    ASSERT_TRUE(camera.Ready());
    Open();
    // Without a stream: the text, and no dialog.
    Command(IDC_CLOCK);
    EXPECT_EQ(CountBoxes(u"Please return to the preview state"), 1);
    EXPECT_TRUE(ms::test::ShownLog().back().kind == ms::test::Shown::MessageBox);
    ASSERT_TRUE(PreviewUntilSize(u"640X480"));

    SYSTEMTIME t{};
    t.wYear = 2026, t.wMonth = 3, t.wDay = 4, t.wHour = 5, t.wMinute = 6, t.wSecond = 7;
    ms::SetTestClock(t, 1000000);
    bool closed = false;
    auto field = [](HWND d, int id) {
        WCHAR text[64] = {};
        GetDlgItemText(d, id, text, 64);
        return std::u16string(text);
    };
    ms::test::AnswerDialog(IDD_TIMED_CAPTURE, [&](HWND d) {
        EXPECT_EQ(field(d, IDC_TC_INTERVAL_SECONDS), u"5");
        EXPECT_EQ(field(d, IDC_TC_FRAMES), u"3");
        EXPECT_EQ(field(d, IDC_TC_FILE_SIZE), u"   2.63"); // 640 x 480 x 3 bytes, 3 pictures
        SetDlgItemText(d, IDC_TC_INTERVAL_SECONDS, u"3");
        SetDlgItemText(d, IDC_TC_FRAMES, u"2");
        // From now on, not from the minute offered.
        SetDlgItemText(d, IDC_TC_MINUTE, u"6");
        SetDlgItemText(d, IDC_TC_SECOND, u"7");
        SendMessage(d, WM_COMMAND, MAKEWPARAM(IDC_TC_START, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(d, IDC_TC_START)));
        ASSERT_TRUE(PumpUntil([&] { return dlg_->pictures.size() == 1; }, 60s));
        ms::AdvanceTestClock(3000);
        ASSERT_TRUE(PumpUntil([&] { return dlg_->pictures.size() == 2; }, 60s));
        ms::AdvanceTestClock(3000);
        closed = PumpUntil([&] { return !IsWindow(d) || !IsWindowVisible(d); }, 60s);
    });
    Command(IDC_CLOCK);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(ms::test::ShownLog().back().leftOpen);
    const std::vector<fs::path> files = FilesIn(Pictures());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].filename().string(), "20260304050607.png");
    EXPECT_EQ(files[1].filename().string(), "20260304050610.png");
    EXPECT_EQ(PngSize(files[1]), std::make_pair(640, 480));
    EXPECT_EQ(dlg_->pictures.size(), 2u);
}

// A timed series in which pictures cannot be taken: the camera sends nothing when one is due,
// and the folder takes no file for another. "Completed" counts the snapshots written, as many
// as the folder holds; the series keeps its times; and one message at its end says how many
// were not taken and why, instead of a box per picture or nothing.
TEST_F(WifiLiveViewTest, TimedCaptureCountsTheSnapshotsWrittenAndSaysTheOthersOnce) {
    TestCameraProcess camera("normal");
    ASSERT_TRUE(camera.Ready());
    ASSERT_TRUE(OpenAndPreview());
    // A read-only folder; for root, whom permissions do not stop, a folder below a file.
    fs::path locked = program_ / "locked";
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    if (geteuid() == 0) {
        std::ofstream(program_ / "file") << "x";
        locked = program_ / "file" / "Picture";
    }
    const std::u16string pictures = ms::FromUtf8(Pictures().string());

    SYSTEMTIME t{};
    t.wYear = 2026, t.wMonth = 3, t.wDay = 4, t.wHour = 5, t.wMinute = 6, t.wSecond = 7;
    ms::SetTestClock(t, 1000000);
    std::u16string completed[3];
    bool closed = false;
    ms::test::AnswerDialog(IDD_TIMED_CAPTURE, [&](HWND d) {
        auto* timed = dynamic_cast<CTimedCaptureDlg*>(CWnd::FromHandlePermanent(d));
        ASSERT_NE(timed, nullptr);
        SetDlgItemText(d, IDC_TC_INTERVAL_SECONDS, u"3");
        SetDlgItemText(d, IDC_TC_FRAMES, u"4");
        SetDlgItemText(d, IDC_TC_MINUTE, u"6");
        SetDlgItemText(d, IDC_TC_SECOND, u"7");
        SendMessage(d, WM_COMMAND, MAKEWPARAM(IDC_TC_START, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(d, IDC_TC_START)));
        // 1: written.
        ASSERT_TRUE(PumpUntil([&] { return timed->Tally().Answered() == 1; }, 60s));
        completed[0] = Text(GetDlgItem(d, IDC_TC_COMPLETED));
        // 2: the camera has sent nothing for two seconds.
        camera.Pause();
        ASSERT_TRUE(PumpUntil([&] { return dlg_->VideoArea().ShowsStalledNotice(); }, 60s));
        ms::AdvanceTestClock(3000);
        ASSERT_TRUE(PumpUntil([&] { return timed->Tally().Answered() == 2; }, 60s));
        camera.Resume();
        ASSERT_TRUE(PumpUntil([&] { return !dlg_->VideoArea().ShowsStalledNotice(); }, 60s));
        // 3: the folder takes no file.
        lstrcpyn(g_paths.pictureDir, ms::FromUtf8(locked.string()).c_str(), MAX_PATH);
        ms::AdvanceTestClock(3000);
        ASSERT_TRUE(PumpUntil([&] { return timed->Tally().Answered() == 3; }, 60s));
        completed[1] = Text(GetDlgItem(d, IDC_TC_COMPLETED));
        EXPECT_EQ(CountAllBoxes(), 0);
        // 4: written, at its own time.
        lstrcpyn(g_paths.pictureDir, pictures.c_str(), MAX_PATH);
        ms::AdvanceTestClock(3000);
        ASSERT_TRUE(PumpUntil([&] { return timed->Tally().Answered() == 4; }, 60s));
        completed[2] = Text(GetDlgItem(d, IDC_TC_COMPLETED));
        ms::AdvanceTestClock(3000);
        closed = PumpUntil([&] { return !IsWindow(d) || !IsWindowVisible(d); }, 60s);
    });
    Command(IDC_CLOCK);
    EXPECT_TRUE(closed);
    EXPECT_EQ(completed[0], u"1");
    EXPECT_EQ(completed[1], u"1");
    EXPECT_EQ(completed[2], u"2");
    const std::vector<fs::path> files = FilesIn(Pictures());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].filename().string(), "20260304050607.png");
    EXPECT_EQ(files[1].filename().string(), "20260304050616.png");
    EXPECT_EQ(dlg_->pictures.size(), 2u);
    EXPECT_EQ(CountAllBoxes(), 1);
    const std::u16string reason =
        ms::FromUtf8(std::strerror(fs::is_directory(locked) ? EACCES : ENOTDIR));
    EXPECT_EQ(ms::test::ShownLog().back().text,
              u"Completed: 2 / 4\n"
              u"Not taken, no picture came from the camera: 1\n"
              u"Not taken, the file could not be written: 1\n" +
                  ms::FromUtf8((locked / "20260304050613.png").string()) + u"\n" + reason);
    std::error_code ec;
    fs::permissions(program_ / "locked", fs::perms::owner_all, ec);
}

} // namespace

namespace {

bool SamePicture(const CDibImage& a, const CDibImage& b) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (long y = 0; y < static_cast<long>(a.GetHeight()); y += 3)
        for (long x = 0; x < static_cast<long>(a.GetWidth()); x += 3) {
            const RGBQUAD p = a.GetPixelColor(x, y, false), q = b.GetPixelColor(x, y, false);
            if (p.rgbRed != q.rgbRed || p.rgbGreen != q.rgbGreen || p.rgbBlue != q.rgbBlue)
                return false;
        }
    return true;
}

class FrozenFrameTest : public WifiLiveViewTest {
protected:
    // The stream of the test camera, frozen by the first press of `button` once the status line
    // shows the stream's `size`.
    void FreezeWith(TestCameraProcess& camera, int button,
                    const std::u16string& size = u"640X480") {
        ASSERT_TRUE(camera.Ready());
        Open();
        ASSERT_TRUE(PreviewUntilSize(size));
        ASSERT_TRUE(
            PumpUntil([&] { return dlg_->Stream() && dlg_->Stream()->FrameCount() > 3; }, 60s));
        Command(button);
        // The view comes once the snapshot writer has written the frame and read it back.
        ASSERT_TRUE(PumpUntil([&] { return dlg_->StillView() != nullptr; }, 60s));
        ASSERT_TRUE(dlg_->StillView()->HasPicture());
        EXPECT_EQ(g_previewState, 3);
    }
    CDibImage& Shown() { return *dlg_->StillView()->m_image; }
    const CDibImage& Loaded() { return *dlg_->StillView()->m_origImage; }
};

// Holds the snapshot writer's thread before each picture until opened. However the test ends,
// the gate opens and the window closes (its writer finishing) before the hook and the gate go.
class WriterGate {
public:
    explicit WriterGate(std::function<void()> closeWindow) : closeWindow_(std::move(closeWindow)) {
        wifi::SnapshotWriter::beforeWriteForTests = [this](const wifi::SnapshotWriter::Snapshot&) {
            std::unique_lock lock(mutex_);
            ++entered_;
            changed_.notify_all();
            changed_.wait(lock, [&] { return open_; });
        };
    }
    WriterGate(const WriterGate&) = delete;
    WriterGate& operator=(const WriterGate&) = delete;
    ~WriterGate() {
        Set(true);
        closeWindow_();
        wifi::SnapshotWriter::beforeWriteForTests = nullptr;
    }
    void Set(bool open) {
        std::lock_guard lock(mutex_);
        open_ = open;
        changed_.notify_all();
    }
    // Whether the writer has come to its `n`th picture.
    bool UntilEntered(int n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 60s, [&] { return entered_ >= n; });
    }

private:
    std::function<void()> closeWindow_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int entered_ = 0;
};

// A freeze takes the frame and returns: while the writer works the live view plays on, no file
// of an earlier freeze is there to be read, and an effect pressed meanwhile waits. The view
// then shows the picture read back from the whole file (what it showed when it loaded the file
// itself), with the effects pressed meanwhile applied in their order.
TEST_F(FrozenFrameTest, TheFrameIsWrittenOffTheWindowsThreadAndTheEffectsPressedMeanwhileFollow) {
    TestCameraProcess camera("normal");
    ASSERT_TRUE(camera.Ready());
    Open();
    ASSERT_TRUE(PreviewUntilSize(u"640X480"));
    ASSERT_TRUE(PumpUntil([&] { return dlg_->Stream() && dlg_->Stream()->FrameCount() > 3; }, 60s));
    const fs::path frame = program_ / "tempImage.png";
    std::ofstream(frame) << "an earlier freeze";
    WriterGate gate([&] {
        if (dlg_ && dlg_->m_hWnd)
            SendMessage(dlg_->m_hWnd, WM_CLOSE, 0, 0);
    });

    Command(IDC_MIRROR);
    ASSERT_TRUE(gate.UntilEntered(1));
    Command(IDC_NEGATIVE);
    ms::test::Pump();
    EXPECT_TRUE(dlg_->FrozenFrameDue());
    EXPECT_EQ(dlg_->StillView(), nullptr);
    EXPECT_EQ(g_previewState, 2);
    EXPECT_FALSE(fs::exists(frame));
    EXPECT_TRUE(IsWindowVisible(Item(IDC_VIDEO)));
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_CAMERA)));
    EXPECT_FALSE(dlg_->ToggleButton(IDC_MIRROR)->IsPressed());

    gate.Set(true);
    ASSERT_TRUE(PumpUntil([&] { return dlg_->StillView() != nullptr; }, 60s));
    EXPECT_FALSE(dlg_->FrozenFrameDue());
    EXPECT_EQ(g_previewState, 3);
    EXPECT_FALSE(IsWindowVisible(Item(IDC_VIDEO)));
    EXPECT_EQ(PngSize(frame), std::make_pair(640, 480));
    const CDibImage file(ms::FromUtf8(frame.string()).c_str(), DIBIMAGE_TYPE_PNG);
    ASSERT_TRUE(file.IsValid());
    EXPECT_EQ(Loaded().GetBpp(), file.GetBpp());
    EXPECT_TRUE(SamePicture(Loaded(), file));
    EXPECT_FALSE(dlg_->ToggleButton(IDC_MIRROR)->IsPressed());
    EXPECT_TRUE(dlg_->ToggleButton(IDC_NEGATIVE)->IsPressed());
    for (long y = 0; y < 480; y += 37)
        for (long x = 0; x < 640; x += 41) {
            const RGBQUAD s = Shown().GetPixelColor(x, y, false);
            const RGBQUAD f = file.GetPixelColor(639 - x, y, false);
            ASSERT_EQ(s.rgbRed, 255 - f.rgbRed) << x << "," << y;
            ASSERT_EQ(s.rgbGreen, 255 - f.rgbGreen) << x << "," << y;
            ASSERT_EQ(s.rgbBlue, 255 - f.rgbBlue) << x << "," << y;
        }
}

// Preview while the frame is being written calls the freeze off without a new stream; a freeze
// after it shows its own frame. Closing while a freeze and a snapshot wait to be written loses
// neither: the frozen frame's file is whole and the snapshot is listed.
TEST_F(FrozenFrameTest, PreviewCallsOffAFreezeBeingWrittenAndClosingLosesNothing) {
    TestCameraProcess camera("normal");
    ASSERT_TRUE(camera.Ready());
    Open();
    ASSERT_TRUE(PreviewUntilSize(u"640X480"));
    ASSERT_TRUE(PumpUntil([&] { return dlg_->Stream() && dlg_->Stream()->FrameCount() > 3; }, 60s));
    const fs::path frame = program_ / "tempImage.png";
    WriterGate gate([&] {
        if (dlg_ && dlg_->m_hWnd)
            SendMessage(dlg_->m_hWnd, WM_CLOSE, 0, 0);
    });

    Command(IDC_FLIP);
    ASSERT_TRUE(gate.UntilEntered(1));
    Command(IDC_PREVIEW);
    EXPECT_FALSE(dlg_->FrozenFrameDue());
    EXPECT_EQ(g_previewState, 2);
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_CAMERA)));
    gate.Set(true);
    dlg_->FinishSnapshots();
    ms::test::Pump();
    EXPECT_EQ(dlg_->StillView(), nullptr);
    EXPECT_EQ(g_previewState, 2);
    EXPECT_FALSE(dlg_->ToggleButton(IDC_FLIP)->IsPressed());
    EXPECT_TRUE(IsWindowVisible(Item(IDC_VIDEO)));
    EXPECT_EQ(camera.StreamRequests(), 1);

    Command(IDC_FLIP);
    ASSERT_TRUE(PumpUntil([&] { return dlg_->StillView() != nullptr; }, 60s));
    EXPECT_TRUE(dlg_->ToggleButton(IDC_FLIP)->IsPressed());
    Command(IDC_PREVIEW);
    ASSERT_EQ(dlg_->StillView(), nullptr);

    gate.Set(false);
    PressKey(VK_F2);
    Command(IDC_MIRROR);
    ASSERT_TRUE(gate.UntilEntered(3));
    EXPECT_FALSE(fs::exists(frame));
    gate.Set(true);
    SendMessage(dlg_->m_hWnd, WM_CLOSE, 0, 0);
    ASSERT_EQ(dlg_->pictures.size(), 1u);
    EXPECT_EQ(PngSize(dlg_->pictures[0]), std::make_pair(640, 480));
    EXPECT_EQ(PngSize(frame), std::make_pair(640, 480));
    for (const fs::path& file : FilesIn(program_))
        EXPECT_NE(file.extension(), ".part") << file;
}

// Maximised, the frozen frame is shown anew at actual size; its scroll bars reach the frame's
// last row and column.
TEST_F(FrozenFrameTest, MaximisedAFrameOf1280x1024ScrollsToItsLastRowAndColumn) {
    TestCameraProcess camera(ms::test::TestCameraOptions{.width = 1280, .height = 1024});
    FreezeWith(camera, IDC_MIRROR, u"1280X1024");
    dlg_->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ms::test::Pump();
    CStillMeasureView* view = dlg_->StillView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->m_viewMode, STILL_VIEW_ACTUAL);
    CRect client;
    view->GetClientRect(&client);
    ASSERT_LT(client.Width(), 1280);
    ASSERT_LT(client.Height(), 1024);
    for (int i = 0; i < 10; ++i) {
        view->SendMessage(WM_HSCROLL, SB_PAGEDOWN, 0);
        view->SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    }
    EXPECT_EQ(view->m_scrollX, 1280 - client.Width());
    EXPECT_EQ(view->m_scrollY, 1024 - client.Height());
}

// A maximise or a restore shows the frozen frame anew, without its measurements; the tool its
// button shows measures on the new view as it did before.
TEST_F(FrozenFrameTest, AMaximisedOrRestoredFrameMeasuresWithTheToolItsButtonShows) {
    TestCameraProcess camera("normal");
    FreezeWith(camera, IDC_TOOL_LINE);
    // A line of 300 pixels and its label: the labels of the items then on the frame.
    const auto drawLine = [&] {
        CStillMeasureView* view = dlg_->StillView();
        for (int x : {100, 400, 420}) {
            view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 100));
            view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, 100));
        }
        MeasureStore::Lock lock(StillItemStore());
        std::vector<std::u16string> labels;
        for (const auto& item : lock.Shapes())
            labels.push_back(item->m_labels.empty() ? u"" : item->m_labels[0].GetString());
        return labels;
    };
    const std::vector<std::u16string> fitted = drawLine();
    ASSERT_EQ(fitted.size(), 1u);
    for (const UINT command : {SC_MAXIMIZE, SC_RESTORE}) {
        SCOPED_TRACE(command == SC_MAXIMIZE ? "maximised" : "restored");
        dlg_->SendMessage(WM_SYSCOMMAND, command, 0);
        ms::test::Pump();
        ASSERT_NE(dlg_->StillView(), nullptr);
        EXPECT_TRUE(dlg_->ToggleButton(IDC_TOOL_LINE)->IsPressed());
        EXPECT_EQ(drawLine(), fitted);
    }
}

// The frozen frame is the stream's frame, shown where the video was (mirrored by the press
// that froze it); Preview takes the still view away and shows the stream that kept playing,
// without asking the camera again.
TEST_F(FrozenFrameTest, FreezingShowsTheFrameAndPreviewUnfreezesWithoutANewStream) {
    TestCameraProcess camera("normal");
    FreezeWith(camera, IDC_MIRROR);
    const fs::path frame = program_ / "tempImage.png";
    EXPECT_EQ(PngSize(frame), std::make_pair(640, 480));
    EXPECT_TRUE(IsWindowVisible(dlg_->StillView()->m_hWnd));
    EXPECT_FALSE(IsWindowVisible(Item(IDC_VIDEO)));
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_CAMERA)));
    EXPECT_TRUE(dlg_->ToggleButton(IDC_MIRROR)->IsPressed());

    QImage file(QString::fromStdString(frame.string()));
    ASSERT_FALSE(file.isNull());
    QImage shown;
    ASSERT_TRUE(PumpUntil(
        [&] {
            shown = ms::test::GrabWindow(dlg_->StillView()->m_hWnd);
            return !shown.isNull() && shown.width() >= 640 && shown.height() >= 480;
        },
        30s));
    int lit = 0, same = 0, all = 0;
    for (int y = 4; y < 480; y += 16)
        for (int x = 4; x < 640; x += 16, ++all) {
            const QRgb s = shown.pixel(x, y), f = file.pixel(639 - x, y);
            lit += qGray(f) > 60;
            same += std::abs(qRed(s) - qRed(f)) <= 2 && std::abs(qGreen(s) - qGreen(f)) <= 2 &&
                    std::abs(qBlue(s) - qBlue(f)) <= 2;
        }
    EXPECT_GT(lit, all / 2);
    EXPECT_EQ(same, all);

    const unsigned long long framesBefore = dlg_->Stream()->FrameCount();
    Command(IDC_PREVIEW);
    EXPECT_EQ(dlg_->StillView(), nullptr);
    EXPECT_EQ(g_previewState, 2);
    EXPECT_TRUE(IsWindowVisible(Item(IDC_VIDEO)));
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_CAMERA)));
    EXPECT_FALSE(dlg_->ToggleButton(IDC_MIRROR)->IsPressed());
    ASSERT_TRUE(PumpUntil([&] { return dlg_->Stream()->FrameCount() > framesBefore + 3; }, 60s));
    EXPECT_EQ(camera.StreamRequests(), 1);
}

// While an effect holds the picture the Camera and AVI buttons are disabled, and so are their
// keys: F2 writes no picture of the live stream and F3 and F4 open no Recorder Setting, whether
// the still view or the window has the key. Preview gives the keys back with the buttons.
TEST_F(FrozenFrameTest, KeysActOnlyWhereTheirButtonsDo) {
    TestCameraProcess camera("normal");
    FreezeWith(camera, IDC_MIRROR);
    ASSERT_FALSE(IsWindowEnabled(Item(IDC_CAMERA)));
    ASSERT_FALSE(IsWindowEnabled(Item(IDC_AVI)));
    for (HWND target : {dlg_->StillView()->m_hWnd, dlg_->m_hWnd})
        for (WPARAM key : {VK_F2, VK_F3, VK_F4}) {
            PostMessage(target, WM_KEYDOWN, key, 0);
            ms::test::Pump();
        }
    dlg_->FinishSnapshots();
    ms::test::Pump();
    EXPECT_TRUE(FilesIn(Pictures()).empty());
    EXPECT_TRUE(dlg_->pictures.empty());
    EXPECT_EQ(CountSound(u"#181"), 0);
    for (const auto& shown : ms::test::ShownLog())
        EXPECT_NE(shown.templateId, UINT(IDD_WIFI_RECORDER_SETTING));
    EXPECT_EQ(CountSound(u"#180"), 0);
    EXPECT_EQ(g_isRecording, 0);
    EXPECT_NE(dlg_->StillView(), nullptr);

    Command(IDC_PREVIEW);
    PressKey(VK_F2);
    ASSERT_TRUE(PumpUntil([&] { return dlg_->pictures.size() == 1; }));
    EXPECT_EQ(FilesIn(Pictures()).size(), 1u);
}

// Each effect on the frozen frame: the first press changes the picture, and where the effect
// toggles, pressing on gives back the frame as loaded (mirror, flip and negative: a second
// press only releases the button, a third applies the effect again; a colour: its second
// press). Negative turns a known pixel into its complement; binary segmentation leaves black
// and white only.
TEST_F(FrozenFrameTest, EachEffectChangesThePictureAndTheTogglingOnesGiveItBack) {
    TestCameraProcess camera("normal");
    FreezeWith(camera, IDC_NEGATIVE);
    const RGBQUAD before = Loaded().GetPixelColor(100, 100, false);
    const RGBQUAD after = Shown().GetPixelColor(100, 100, false);
    EXPECT_EQ(after.rgbRed, 255 - before.rgbRed);
    EXPECT_EQ(after.rgbGreen, 255 - before.rgbGreen);
    EXPECT_EQ(after.rgbBlue, 255 - before.rgbBlue);
    Command(IDC_NEGATIVE);
    Command(IDC_NEGATIVE);
    ASSERT_TRUE(SamePicture(Shown(), Loaded()));

    struct Case {
        int button;
        int pressesBackToLoaded; // 0: the effect does not toggle
    };
    const Case cases[] = {{IDC_MIRROR, 3}, {IDC_FLIP, 3}, {IDC_NEGATIVE, 3}, {IDC_RED, 2},
                          {IDC_GREEN, 2},  {IDC_BLUE, 2}, {IDC_BINARY, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Command(c.button);
        EXPECT_TRUE(dlg_->ToggleButton(c.button)->IsPressed());
        EXPECT_FALSE(SamePicture(Shown(), Loaded()));
        if (c.pressesBackToLoaded == 0) {
            for (long y = 0; y < 480; y += 5)
                for (long x = 0; x < 640; x += 5) {
                    const RGBQUAD p = Shown().GetPixelColor(x, y, false);
                    ASSERT_TRUE(p.rgbRed == p.rgbGreen && p.rgbGreen == p.rgbBlue &&
                                (p.rgbRed == 0 || p.rgbRed == 255))
                        << x << "," << y;
                }
            continue;
        }
        for (int press = 1; press < c.pressesBackToLoaded; ++press)
            Command(c.button);
        EXPECT_TRUE(SamePicture(Shown(), Loaded()));
        // Pressed again for the three-press ones; released for a colour.
        EXPECT_EQ(dlg_->ToggleButton(c.button)->IsPressed() != 0, c.pressesBackToLoaded == 3);
        if (c.pressesBackToLoaded == 3)
            Command(c.button); // released, the picture as loaded
    }
    // Red and green shown together; blue then shows alone.
    Command(IDC_RED);
    Command(IDC_GREEN);
    EXPECT_EQ(g_channelFlags, 0x11);
    Command(IDC_BLUE);
    EXPECT_EQ(g_channelFlags, 0x100);
    EXPECT_FALSE(dlg_->ToggleButton(IDC_RED)->IsPressed());
    EXPECT_FALSE(dlg_->ToggleButton(IDC_GREEN)->IsPressed());
}

// Save while frozen writes the frozen frame by the chosen ending, whatever the list holds; it
// asks before it replaces a picture that exists, and No keeps that picture. An ending the view
// cannot write writes nothing and says which endings it writes.
TEST_F(FrozenFrameTest, SaveWritesTheFrozenFrameAsJpegAsksBeforeReplacingAndRefusesOtherEndings) {
    TestCameraProcess camera("normal");
    FreezeWith(camera, IDC_FLIP);
    const fs::path jpg = mstest::Home() / "x.jpg";
    ms::test::AnswerFileDialog(ms::FromUtf8(jpg.string()), 2);
    Command(IDC_SAVE);
    ASSERT_TRUE(fs::exists(jpg));
    EXPECT_EQ(Bytes(jpg).substr(0, 2), std::string("\xFF\xD8"));
    const cv::Mat saved = cv::imread(jpg.string());
    EXPECT_EQ(saved.cols, 640);
    EXPECT_EQ(saved.rows, 480);
    EXPECT_EQ(CountBoxes((u"Save as [" + ms::FromUtf8(jpg.string()) + u"]").c_str()), 1);

    const fs::path favorite = mstest::Home() / "favorite.png";
    std::ofstream(favorite) << "a picture of the list";
    ms::test::AnswerFileDialog(ms::FromUtf8(favorite.string()), 1);
    ms::test::AnswerMessageBox(IDNO);
    ms::test::CancelCommonDialog();
    Command(IDC_SAVE);
    EXPECT_EQ(CountBoxes(u"favorite.png already exists.\nDo you want to replace it?"), 1);
    EXPECT_TRUE(Bytes(favorite) == "a picture of the list"); // kept as it was

    const fs::path bmp = mstest::Home() / "x.bmp";
    ms::test::AnswerFileDialog(ms::FromUtf8(bmp.string()), 1);
    Command(IDC_SAVE);
    EXPECT_FALSE(fs::exists(bmp));
    const std::u16string refused = u"Save failed\n" + ms::FromUtf8(bmp.string()) +
                                   u"\nOnly these types of file can be written: .png, .jpg";
    EXPECT_EQ(CountBoxes(refused.c_str()), 1);
}

// The tool buttons choose the still view's tool on the frozen frame (a second press of a
// pressed one chooses none); items measured there go back and forth with Undo and Redo; with
// empty lists Undo and Redo swap the picture with its previous copy and Delete All gives back
// the frame as loaded; Preview takes both lists away with the frame.
TEST_F(FrozenFrameTest, ToolButtonsMeasureOnTheFrozenFrameAndTheOtherCommandsUndoAndRedo) {
    TestCameraProcess camera("normal");
    FreezeWith(camera, IDC_TOOL_LINE);
    EXPECT_EQ(g_stillTool, 1);
    EXPECT_TRUE(dlg_->ToggleButton(IDC_TOOL_LINE)->IsPressed());
    EXPECT_DOUBLE_EQ(g_zoomScale, 60.0);
    ms::CopyBounded(g_unitName, 12, u"mm");
    CStillMeasureView* view = dlg_->StillView();
    const auto count = [](bool undone) {
        MeasureStore::Lock lock(StillItemStore());
        return (undone ? lock.Undone() : lock.Shapes()).GetSize();
    };
    for (int y : {100, 200})
        for (int x : {100, 400, 420}) {
            view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
            view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        }
    ASSERT_EQ(count(false), 2);
    {
        MeasureStore::Lock lock(StillItemStore());
        EXPECT_EQ(std::u16string(lock.Shapes().GetAt(0)->m_labels[0].GetString()), u"L:3.191mm");
    }
    Command(ID_UNDO);
    EXPECT_EQ(count(false), 1);
    EXPECT_EQ(count(true), 1);
    Command(ID_REDO);
    EXPECT_EQ(count(false), 2);
    EXPECT_EQ(count(true), 0);

    Command(IDC_TOOL_RADIUS_CIRCLE);
    EXPECT_EQ(g_stillTool, 6);
    EXPECT_FALSE(dlg_->ToggleButton(IDC_TOOL_LINE)->IsPressed());
    Command(IDC_TOOL_RADIUS_CIRCLE);
    EXPECT_EQ(g_stillTool, 0);
    EXPECT_FALSE(dlg_->ToggleButton(IDC_TOOL_RADIUS_CIRCLE)->IsPressed());

    Command(ID_DELETE_MEASUREMENTS);
    EXPECT_EQ(count(false), 0);
    Command(IDC_NEGATIVE);
    ASSERT_FALSE(SamePicture(Shown(), Loaded()));
    Command(ID_UNDO); // no item: the picture before the effect
    EXPECT_TRUE(SamePicture(Shown(), Loaded()));
    Command(ID_REDO);
    EXPECT_FALSE(SamePicture(Shown(), Loaded()));
    Command(ID_DELETE_MEASUREMENTS); // no item: the frame as loaded
    EXPECT_TRUE(SamePicture(Shown(), Loaded()));

    // A redo list belongs to its frame: Preview empties both lists.
    Command(IDC_TOOL_LINE);
    for (int x : {100, 400, 420}) {
        view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 300));
        view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, 300));
    }
    for (int x : {100, 400, 420}) {
        view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 350));
        view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, 350));
    }
    Command(ID_UNDO);
    ASSERT_EQ(count(false), 1);
    ASSERT_EQ(count(true), 1);
    Command(IDC_PREVIEW);
    EXPECT_EQ(dlg_->StillView(), nullptr);
    EXPECT_EQ(count(false), 0);
    EXPECT_EQ(count(true), 0);
}

// While a shape on the frozen frame waits for its next click the cursor stays on the picture:
// the operator's press on another tool's button presses nothing and places no label. Choosing
// another tool by the keyboard settles the shape as the right button does: the line keeps its
// item and its label where it was shown, and the mouse goes free.
TEST_F(FrozenFrameTest, AToolChosenWhileALabelWaitsSettlesItAndItsButtonTakesNoPressBefore) {
    TestCameraProcess camera("normal");
    FreezeWith(camera, IDC_TOOL_LINE);
    CStillMeasureView* view = dlg_->StillView();
    QWidget* picture = ms::WidgetOf(view->m_hWnd);
    QWidget* arc = ms::WidgetOf(Item(IDC_TOOL_ARC));
    ASSERT_TRUE(picture && arc);
    const auto mouse = [](QWidget* w, QEvent::Type type, QPoint at) {
        const bool down = type == QEvent::MouseButtonPress;
        ms::test::SendMouse(w, type, at, Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton);
        ms::test::Pump();
    };
    const auto click = [&](QWidget* w, QPoint at) {
        ms::test::SendMouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        mouse(w, QEvent::MouseButtonPress, at);
        mouse(w, QEvent::MouseButtonRelease, at);
    };
    const auto itemPoints = [] {
        MeasureStore::Lock lock(StillItemStore());
        const CMeasureRecord* item = lock.Shapes().GetAt(0);
        return item ? item->m_points : std::vector<POINT>{};
    };
    click(picture, QPoint(100, 100));
    click(picture, QPoint(400, 100));
    ms::test::SendMouse(picture, QEvent::MouseMove, QPoint(300, 300), Qt::NoButton, Qt::NoButton);
    ms::test::Pump();
    ASSERT_TRUE(view->Session().LabelsOnly());
    const std::vector<POINT> shown = itemPoints();
    ASSERT_FALSE(shown.empty());

    click(arc, arc->rect().center());
    EXPECT_EQ(g_stillTool, 1);
    EXPECT_FALSE(dlg_->ToggleButton(IDC_TOOL_ARC)->IsPressed());
    EXPECT_TRUE(view->Session().LabelsOnly());
    for (const POINT& p : itemPoints())
        EXPECT_TRUE(p.x >= 0 && p.x < 640 && p.y >= 0 && p.y < 480) << p.x << "," << p.y;

    ms::test::SendMouse(picture, QEvent::MouseMove, QPoint(300, 300), Qt::NoButton, Qt::NoButton);
    ms::test::Pump();
    Command(IDC_TOOL_ARC);
    EXPECT_EQ(g_stillTool, 9);
    EXPECT_EQ(view->Session().Shape(), SHAPE_NONE);
    EXPECT_NE(GetCapture(), view->m_hWnd);
    ms::test::SendMouse(picture, QEvent::MouseMove, QPoint(50, 400), Qt::NoButton, Qt::NoButton);
    ms::test::Pump();
    const std::vector<POINT> settled = itemPoints();
    ASSERT_EQ(settled.size(), shown.size());
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_TRUE(settled[i].x == shown[i].x && settled[i].y == shown[i].y) << i;
    // The next press starts the arc.
    click(picture, QPoint(200, 200));
    EXPECT_EQ(view->Session().Shape(), LIVE_ARC);
    EXPECT_EQ(view->Session().Next(), 1);
}

} // namespace
