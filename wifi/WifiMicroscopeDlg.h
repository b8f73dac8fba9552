// The main window of Wavenor: a modal dialog of 835 x 610 pixels with a menu bar, a strip of
// capture buttons, the effect and measuring-tool buttons, the magnification and calibration
// edits, the video area, the file list with its two tabs and three status lines.
//
// One header; the code is in files by feature: WifiMicroscopeDlg.cpp (construction,
// start-up, input hook, timers, enable sets, magnification and calibration, closing),
// WifiMainLayout.cpp (layout, resizing, painting, colours, list tabs), WifiMainMenus.cpp
// (menus, texts, tooltips, language commands). The live stream, the file list and the
// commands behind most buttons come with their own features.
#pragma once

#include "kit/DesktopOpener.h"
#include "kit/FailureTexts.h"
#include "kit/ToggleBitmapButton.h"
#include "wifi/LiveVideoWnd.h"
#include "wifi_measure/StillMessages.h"

#include "measure/IniTextFile.h"

#include "platform/mfc/AfxCmn.h"
#include "platform/mfc/AfxWin.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CDibImage;
class CFileListView;
struct ThumbPicture;
class CStillMeasureView;
struct TimedSeriesRef;
class CWifiVideoSettingDlg;
struct CameraReply;
namespace wifi {
class CameraRequests;
class LiveStream;
class SnapshotWriter;
} // namespace wifi

// Private window messages of Wavenor.
#define WM_APP_TAKE_PICTURE (WM_APP + 1)
#define WM_APP_SHOW_PICTURE (WM_APP + 3)
#define WM_APP_SHOW_VIDEO (WM_APP + 4)
// WM_APP + 5 and WM_APP + 6 are the still view's (wifi_measure/StillMessages.h).
#define WM_APP_CANVAS_CALIBRATED (WM_APP + 7)
// The live stream's events (wifi::LiveStream::SetEventWindow).
#define WM_APP_STREAM_EVENT (WM_APP + 8)
// Snapshots written off the UI thread wait to be taken (wifi::SnapshotWriter).
#define WM_APP_SNAPSHOT_WRITTEN (WM_APP + 9)
// The camera answered a setting request (wifi::CameraRequests).
#define WM_APP_CAMERA_ANSWER (WM_APP + 10)
// Messages of the sibling snapshot program.
#define WM_SNAPSHOT_TAKE_PICTURE 4004
#define WM_SNAPSHOT_CLOSE 4005

// Timers of Wavenor.
#define TIMER_RECORD_TICK 368
#define TIMER_MAIL_START 369
#define TIMER_STREAM_RESTART 370
#define TIMER_FIRST_FRAME 371
#define TIMER_RECORD_COMPANION 372
#define TIMER_STREAM_RECONNECT 373
#define TIMER_VLC_POSITION 10000

class CWifiMicroscopeDlg : public CDialog {
public:
    explicit CWifiMicroscopeDlg(CWnd* parent = nullptr);
    ~CWifiMicroscopeDlg() override;

    // One record per button with a tooltip, in the tooltip table's order.
    struct ButtonTip {
        HWND hwnd = nullptr;
        int id = 0;
        RECT rect{}; // the button's window rectangle in screen coordinates, taken at start-up
        WCHAR tip[128]{};
    };
    static constexpr int kButtonTipCount = 25;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // ---- Layout (WifiMainLayout.cpp) ----
    void LayoutControls();
    // The video size line and the tips line at the bottom of the client area.
    void UpdateStatusTexts();
    void SetListMode(int mode); // 1 pictures, 0 videos

    // ---- Enable sets ----
    void EnableCaptureButtons();
    void DisableCaptureButtons();
    // The menu items that give the capture buttons' commands, greyed where the button is.
    void GreyCaptureMenuItems();
    void EnableToolButtons();
    void DisableToolButtons();
    void ResetEffectButtons();
    void ResetToolButtons();

    // ---- Menus, texts and tooltips (WifiMainMenus.cpp) ----
    void BuildMenus();
    void LoadLangTexts();
    void LoadFileMenuTexts();
    void RefreshToolTips();
    void CreateToolTipCtrl();
    void AddToolTip(HWND button, int id, LPCWSTR text);
    void RemoveToolTip(HWND button, int id);
    void SetLanguage(WORD language, WORD subLanguage);

    // The language commands, one per row of kWifiLanguageCommands.
    void OnLangEnglish() { OnLanguageCommand(1173); }
    void OnLangChineseSimplified() { OnLanguageCommand(1174); }
    void OnLangRussian() { OnLanguageCommand(1175); }
    void OnLangJapanese() { OnLanguageCommand(1176); }
    void OnLangKorean() { OnLanguageCommand(1177); }
    void OnLangGerman() { OnLanguageCommand(1178); }
    void OnLangChineseTraditional() { OnLanguageCommand(1179); }
    void OnLangPortuguese() { OnLanguageCommand(32826); }
    void OnLangTurkish() { OnLanguageCommand(32827); }

    // ---- Magnification and calibration ----
    // The magnification for the measuring tools from the calibration edit 1205, or from the
    // magnification edit 1112 (always while calibrating); into g_zoomScale and
    // g_calibrationZoom. FALSE when neither holds one: 1112 reads as TypedMagnification, 1205
    // (when it holds no calibration it showed) as a StoredCalibration.
    BOOL ReadZoomScale();

    // ---- Live view and snapshots (WifiLiveView.cpp) ----
    // (Re)starts the stream with a new connection; while recording, the recording goes on
    // into a new MP4 file from the new stream.
    void StartLiveView();
    void StopLiveView();
    // A PNG of the current frame in the picture folder, listed with the shutter sound once it
    // is written; nothing when no frame came within the last second; "Picture Error" and the
    // path when the file cannot be written. The frame's bytes are taken and the name claimed
    // here, the picture is decoded, encoded and written by the snapshot writer's thread: this
    // returns at once.
    void TakeSnapshot();
    // The same for a timed capture's picture, whose series is told how it ended instead of a
    // failure's box. False, and nothing handed over, when no frame came within the last second.
    bool TakeSnapshotFor(const TimedSeriesRef& series);
    // Returns once every snapshot taken so far is written, and lists or reports them.
    void FinishSnapshots();

    // ---- Frozen frame and picture effects (WifiStillCommands.cpp) ----
    // FALSE freezes: the current frame into "tempImage.png" of the data folder, shown by a
    // still view over the video area while the stream plays on behind it (a view that exists
    // is kept). The frame's bytes are taken here and the snapshot writer's thread writes the
    // file and reads the picture back: the view shows once both are done (FrozenFrameDue until
    // then), and the effect and colour commands pressed meanwhile run on it then. TRUE
    // unfreezes: the still view goes, a freeze still being written is called off, and the video
    // area shows again. Nothing happens unless the stream plays.
    void FreezeLiveImage(BOOL unfreeze);
    bool FrozenFrameDue() const { return m_freezeDue; }
    void OnMirror();
    void OnFlip();
    void OnNegative();
    void OnBinarize();
    void OnRedChannel();
    void OnGreenChannel();
    void OnBlueChannel();
    // The frozen frame's view, or null while the live picture shows.
    CStillMeasureView* StillView() const { return m_stillView.get(); }

    // ---- Recording (WifiRecording.cpp) ----
    // Starts (after the Recorder Setting) or ends the recording of the live view. It begins
    // with the next frame, also one of the stream connected again after a lost one; its
    // counter and time limit run from there.
    void OnRecord();
    void OnRecordTick();
    // Polled from the start of a recording's file until the file holds a frame: the counter
    // starts with the recording's first frame; then the recording gets its companion picture,
    // so that a recording cut by a kill or a power cut is listed at the next start all the
    // same.
    void OnRecordCompanionPoll();
    // The companion picture "<m_videoPath>.png" of the recording whose file just closed,
    // listed among the videos (by that name also when the picture could not be made).
    void AddRecordingThumbnail();

    // ---- Camera settings (WifiCameraSettings.cpp) ----
    // The camera's settings are asked for off the UI thread, one job after another in the order
    // asked (wifi::CameraRequests), and followed here when the answer comes: a job the camera
    // did not take wholly (an HTTP error status, no answer) is said as wifi::CameraFailureText,
    // over the Video Setting dialog that asked while it is open, else over this window. A run
    // of one failure is said once: a job asked before its box showed that fails the same way,
    // with no job taken between, was said with it (a camera that stopped answering would
    // otherwise say it again for each job waiting, one time-out after another).
    struct CameraAsk {
        // The open Video Setting dialog that asked, which follows the answer; null for this
        // window's own and once that dialog closed.
        CWifiVideoSettingDlg* dialog = nullptr;
        // A change of resolution: the stream restarts 5 s after it (TIMER_STREAM_RESTART).
        bool resolution = false;
        // F11 and F12: the size the status line shows once the camera took it.
        int width = 0, height = 0;
        // A job that sets this picture control alone (its camera id): it replaces a value of
        // the control not sent yet, whose ticket it takes (wifi::CameraRequests::Send).
        int control = 0;
        // Set by AskCamera: how many jobs were asked up to this one.
        unsigned long long asked = 0;
    };
    // Sends the job `urls` (up to its first request the camera does not take); its ticket,
    // which comes back to a dialog in FollowCameraAnswer, or 0 when nothing can be sent any
    // more (the window closes); a job of `ask.control` may get the ticket of the value it
    // replaced. A change of resolution makes the restart due at once, so that the camera's
    // switch is not taken for a lost stream or an unasked change of size, and takes it back
    // when the camera did not take it.
    unsigned long long AskCamera(std::vector<std::string> urls, const CameraAsk& ask);
    // `dialog` closed: the answers to what it asked are followed by this window.
    void ForgetCameraAsker(const CWifiVideoSettingDlg* dialog);
    void OnDeviceSetting();
    void OnResolution640x480();
    void OnResolution1280x1024();

    // ---- File commands and outside links (WifiFileCommands.cpp) ----
    // The file list's selected item into `path` (MAX_PATH characters): kVideoItem when it comes
    // from the list of recordings, kPictureItem from the list of pictures, 0 (path untouched)
    // when nothing is selected.
    enum { kPictureItem = 1, kVideoItem = 2 };
    virtual int SelectedListItem(WCHAR* path);
    void OnEmail();
    void OnFavorite();
    void OnHelpPage();
    void OnStartSnapshotProgram();
    // The sibling snapshot program's request: a snapshot when the stream plays; always 1.
    LRESULT OnSnapshotProgramRequest(WPARAM, LPARAM);

    // Where a new snapshot and a new recording's companion picture are listed: appended to
    // the file list; a snapshot with the thumbnail its writer made, when it made one.
    virtual void ListPicture(LPCWSTR path, ThumbPicture* thumbnail = nullptr);
    virtual void ListVideo(LPCWSTR companionPath);

    // ---- File list and its commands (WifiFileList.cpp) ----
    void OnSave();
    void OnFileOpen();
    void OnFileDelete();
    void OnFileDeleteAll();

    // ---- Timed capture (WifiTimedCapture.cpp) ----
    void OnTimedCapture();
    // The worker's WM_APP_TAKE_PICTURE: a snapshot for the series its parameters name.
    void TakeTimedSnapshot(WPARAM series, LPARAM number);

    // The stream, for the features that work on its frames and for tests.
    const wifi::LiveStream* Stream() const { return m_stream.get(); }
    const CLiveVideoWnd& VideoArea() const { return m_videoWnd; }

    // For the features that work on the buttons and menus, and for tests.
    CToggleBitmapButton* ToggleButton(int id);
    CBitmapButton* BitmapButton(int id);
    const ButtonTip* ButtonTips() const { return m_buttons; }
    HWND ToolTipWindow() const { return m_toolTip; }
    HMENU MenuBar() const { return m_menuBar.m_hMenu; }
    HMENU ListMenu() const { return m_listMenu; }
    HBRUSH MenuBrush() const { return m_menuBrush; }

    CString m_magnification; // edit 1112, at most 5 characters
    WCHAR m_selectedPath[MAX_PATH]{};
    WCHAR m_videoPath[MAX_PATH]{};
    int m_recordLimit = 0; // seconds, or 0x7FFFFFFF without a limit
    int m_recordTicks = 0; // seconds counted in the running recording
    // The stream's frame count when the recording's file was handed to it.
    unsigned long long m_recordFirstFrame = 0;
    // The counter runs: the recording got its first frame.
    bool m_recordCounting = false;
    // The recording's files that hold frames, each with the time its frames span, in their
    // order; empty while none does.
    std::vector<ms::ui::KeptRecording> m_recordKept;
    // The changes of the frames' size in the running recording that the program did not ask
    // for (FollowRecordingSize).
    int m_recordUnaskedResizes = 0;
    CString m_exeFolder;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    afx_msg void OnSysCommand(UINT id, LPARAM lp);
    afx_msg void OnSize(UINT type, int cx, int cy);
    // The least size a window manager may give the window: the file list with one row of
    // thumbnails whole inside it.
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg void OnClose();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    afx_msg void OnPictureTab();
    afx_msg void OnVideoTab();
    afx_msg void OnMagnificationChange();
    afx_msg void OnLanguageCommand(UINT id);
    afx_msg void OnAbout();
    afx_msg LRESULT OnShowPicture(WPARAM, LPARAM);
    afx_msg LRESULT OnShowVideo(WPARAM, LPARAM);
    afx_msg LRESULT OnStreamEvent(WPARAM, LPARAM);
    afx_msg LRESULT OnSnapshotWritten(WPARAM, LPARAM);
    afx_msg LRESULT OnCameraAnswer(WPARAM, LPARAM);
    afx_msg LRESULT OnOpenFailed(WPARAM status, LPARAM open);
    // The measurement Setting dialog (WifiMeasureCommands.cpp).
    afx_msg void OnMeasureSetting();
    // ---- Measuring on the frozen frame (WifiMeasureCommands.cpp) ----
    // A tool button: the magnification read (or "Please enter magnification!" and nothing
    // more), the live frame frozen, then the tool chosen, or none when its button was down.
    void OnToolButton(int buttonId);
    // Another tool was chosen: the still view's shape in progress is settled as its right
    // button settles it.
    void SettleStillShape();
    afx_msg void OnToolLine();
    afx_msg void OnToolFoldLine();
    afx_msg void OnToolDotLine();
    afx_msg void OnToolPolygon();
    afx_msg void OnToolRadiusCircle();
    afx_msg void OnToolDiameterCircle();
    afx_msg void OnToolThreePointCircle();
    afx_msg void OnToolArc();
    afx_msg void OnToolAngle();
    afx_msg void OnToolFourPointAngle();
    // The next line calibrates, measured under the magnification edit's value.
    afx_msg void OnCalibrate();
    // The Other popup: Undo, Redo, Delete All, Settings.
    afx_msg void OnOtherMenu();
    // The newest item to the redo list; with no item, the picture and its previous copy swap.
    afx_msg void OnUndo();
    // The newest taken-back item back; with none, the picture and its previous copy swap.
    afx_msg void OnRedo();
    // Both lists emptied; with both empty, the picture as loaded comes back.
    afx_msg void OnDeleteAllMeasurements();
    DECLARE_MESSAGE_MAP()

private:
    void AttachButtons();
    void RelayOut(bool maximized);
    // The list's share of the client height in the layout in force: the first layout's, the
    // maximised one's or the restored one's.
    enum class ListShare { First, Maximised, Restored };
    // Places the file list at its share of the client height, never reaching past the client's
    // bottom, and counts its slots anew.
    void PlaceList(ListShare share);
    int ListHeight(ListShare share) const;
    void StoreCalibration();
    void CreateFileList();
    void ReleaseFileList();
    // After the list control changed size from a page of `oldSlotCount` slots: its surfaces go,
    // each list's first visible row follows the new page and the next paint lays it out.
    void FileListResized(int oldSlotCount);
    void OnFileListMouse(const MSG& msg);
    // Posts the request that opens m_selectedPath: the photo-measure window for a picture,
    // the player for a recording.
    void PostOpenMessage();
    // The effect commands' first step: a live stream is frozen (state 3 once a view shows).
    void FreezeWhenLive();
    // Builds the still view on "tempImage.png" over the placeholder's rectangle, in
    // g_stillViewMode, showing `picture` (as loaded from that file) or, without one, what it
    // loads from the file; false when the window could not be made.
    bool CreateStillView(std::unique_ptr<CDibImage> picture = nullptr);
    // The still view goes, and with it a freeze still being written.
    void DestroyStillView();
    // The still view over the video area, with the buttons of a frozen frame.
    void ShowStillView();
    // The writer's result for a frozen frame: shown when it is the freeze still due (the
    // commands pressed meanwhile then run on it); a frame that could not be written or read
    // back shows nothing, as before the press.
    void TakeFrozenFrame(bool written, std::unique_ptr<CDibImage> picture);
    // An effect or colour command pressed while the frozen frame is being written: kept to run
    // once it shows (true), or false when no freeze is due.
    bool DeferUntilFrozen(int buttonId);
    // Mirror, flip, negative and binary segmentation: a second press of a pressed button only
    // releases it; otherwise the operation works on the current picture.
    void ApplyEffect(int buttonId, bool (*operation)(CDibImage&));
    // Red, green and blue: the frozen frame as loaded, shown through the chosen channels.
    void ToggleChannel(int buttonId, int bit);
    // The frozen frame with its measurements through the save dialog (PNG or JPEG).
    void SaveFrozenFrame();
    // The last frame, when it came within the last second, handed to the snapshot writer to be
    // written whole as a PNG at `path` (under a temporary name, renamed when complete, so a
    // failure leaves no file) and read back for the still view (TakeFrozenFrame); false when
    // there is no such frame.
    bool WriteFrozenFrame(const std::u16string& path);
    // The snapshot writer, made when first needed.
    wifi::SnapshotWriter& Snapshots();
    // F11 and F12: the camera's resolution `videoIndex`, and the size shown once it took it.
    void AskResolution(int videoIndex, int width, int height);
    // The answer to the job `ticket`, as CameraAsk says: `whole` when the camera took each of
    // its requests, else the first `takenCount` and `refusal` for the next.
    void FollowCameraAnswer(unsigned long long ticket, const CameraAsk& ask, bool whole,
                            size_t takenCount, const CameraReply& refusal);
    // The snapshots the writer finished: each written one listed (with the shutter sound unless
    // `closing`), each failed one said with its path.
    void TakeWrittenSnapshots(bool closing);
    // Whether the list has a selected item; if not, the "SelectFile" text is shown, in a box
    // of this type with the caption "Wavenor", or in the framework's box when 0.
    bool SelectedOrTold(UINT boxType);
    // The calibrated field (1205): shown to one decimal, read back in full.
    CalibratedZoomField m_calibratedField;
    void SetMenuTexts(HMENU bar, bool afterLanguageChange);
    void LoadToolTipTexts(bool afterLanguageChange);
    // The video area's text where no frame covers it, in the current language, into
    // g_statusText: the connecting text while the live view is on (`connecting`), the prompt to
    // connect and press Preview otherwise.
    static void LoadVideoAreaText(bool connecting);
    void ReleaseResources();
    // Stops and releases the stream; a recording it fed is finished first and gets its
    // companion picture.
    void ReleasePlayer();
    // A new stream of the camera in m_stream, shown in the video area and started.
    void OpenStream();
    // What the stream's events ask for: the size line follows the frames; a recording whose
    // write failed ends (FollowRecordingFailure); a recording whose frames changed size goes on
    // in a new file (FollowRecordingSize); a stream that ended by itself ends a recording
    // (FollowRecordingStreamEnd), is said when the camera refused it, and is connected again
    // after kReconnectMs while the live view is on. Any number of times.
    void FollowStream();
    // The words for why the stream ended (the HTTP status the camera answered, a part larger
    // than any picture, a lost connection).
    std::u16string StreamEndWords() const;
    // The stream's video size into g_captureWidth and g_captureHeight; false (nothing
    // changed) while it is not known.
    bool ReadVideoSize();
    // A new MP4 file in the video folder (m_videoPath) handed to the stream; false, and the
    // failure said with the path, when it cannot be created. `afterResize`: the file follows
    // one that ended at a change of the frames' size, and begins with the frame that showed it
    // (LiveStream::ContinueRecorder).
    bool BeginRecordingFile(bool afterResize = false);
    // A file of the recording as it was finished.
    struct RecordingFile {
        int frames = 0; // the frames it holds; with none it was removed
        std::u16string path;
        std::string error; // why a write failed (the file keeps what was written whole)
    };
    // The recording's file taken back from the stream and finished: listed (and one of the
    // recording's kept files) when it holds a frame, else removed. Nothing is said.
    // `nextFollows`: it ended at a change of size and the recording goes on, so the frames the
    // stream keeps for the next file stay; otherwise they are let go.
    RecordingFile FinishRecordingFile(bool nextFollows = false);
    // How a recording ended, for what is said at its end.
    enum class RecordingEnd { Stopped, StreamEnded, SizeKeepsChanging };
    // Says how the recording whose last file is `file` ended, once: a failed write with why,
    // and every file the recording kept with its length (the failed one keeps what was
    // written whole), or the file when none holds a frame; a recording no file of which got a
    // frame as such (with `why` the stream ended, when it did); a stream that ended it or a
    // size that kept changing with every file it kept, each with its length. A recording
    // stopped (Record, its limit) with a frame kept is not said.
    void SayRecordingEnd(const RecordingFile& file, RecordingEnd end,
                         const std::u16string& why = {});
    // The recording's frames changed size: the file ends there and the recording goes on in a
    // new one that begins with the frame of the new size, or ends (said) at the camera's
    // kUnaskedResizesEnding-th change of size that the program did not ask for.
    void FollowRecordingSize();
    // A write of the recording's file failed (a full disk): the recording ends, said at once
    // with the file it kept and its length, or as not written when the file got no frame.
    void FollowRecordingFailure();
    // The recording's stream ended by itself (`why`): the recording ends there, said, unless
    // no frame was recorded yet; then it waits for the next connection.
    void FollowRecordingStreamEnd(const std::u16string& why);
    // g_isRecording, the counter, its timer and the record button back to "not recording".
    void EndRecordingState();
    // A box with the text under `key` (`text` when the language has none), the file and the
    // reason, each on a line of its own when there is one.
    void TellRecording(const WCHAR* key, const WCHAR* text, const std::u16string& file,
                       const std::u16string& reason);
    // Writes the companion picture of m_videoPath (a copy of "video.png", or a link to it where
    // no copy fits) and gives its path in `companion` (MAX_PATH); false, and no file there, when
    // neither could be made (a link that would point at nothing is none).
    bool WriteRecordingCompanion(WCHAR* companion);

    HICON m_hIcon = nullptr;
    CBitmapButton m_bitmapButtons[8];
    CToggleBitmapButton m_toggleButtons[20];
    ButtonTip m_buttons[kButtonTipCount];
    HWND m_toolTip = nullptr;

    CMenu m_menuBar;
    HMENU m_fileMenu = nullptr, m_settingMenu = nullptr, m_captureMenu = nullptr,
          m_helpMenu = nullptr;
    CMenu m_listMenuOwner; // menu 357; m_listMenu is its popup 0
    HMENU m_listMenu = nullptr;
    HBRUSH m_menuBrush = nullptr;

    ms::ui::DesktopOpener m_desktop; // the Favorite folder and the support page
    std::unique_ptr<wifi::LiveStream> m_stream;
    std::unique_ptr<wifi::SnapshotWriter> m_snapshots; // made with the first snapshot
    // Made with the first request to the camera; what each job was asked for, by its ticket.
    std::unique_ptr<wifi::CameraRequests> m_cameraRequests;
    std::map<unsigned long long, CameraAsk> m_cameraAsks;
    // OnCameraAnswer is following answers (one box may stand): a later answer waits its turn.
    bool m_followingCameraAnswers = false;
    // The jobs asked so far; the failure said last (empty once a job was taken since) and how
    // many jobs had been asked when it was said.
    unsigned long long m_cameraJobsAsked = 0;
    std::u16string m_cameraFailureSaid;
    unsigned long long m_cameraFailureSaidAfter = 0;
    // Changes of resolution asked and not answered yet; one the camera took awaits its restart.
    int m_resolutionsAsked = 0;
    bool m_resolutionTaken = false;
    CLiveVideoWnd m_videoWnd; // static 1000
    BYTE m_playing = 0;
    // The end of m_stream was seen to (FollowStream); the video area says why it ended.
    bool m_streamEndSeen = false, m_streamEndSaid = false;
    int m_sizeFrom = 1, m_sizeTo = 1;
    ListShare m_listShare = ListShare::First;
    HBRUSH m_videoBrush = nullptr;
    HBRUSH m_dialogBrush = nullptr;
    bool m_released = false;
    std::unique_ptr<CFileListView> m_fileList; // g_fileListView while it lives
    std::unique_ptr<CStillMeasureView> m_stillView;
    // A frozen frame is being written for the still view; the frozen frames handed to the
    // writer and not yet taken back (only the newest may be the one due); the effect and colour
    // commands waiting for it.
    bool m_freezeDue = false;
    int m_freezesWriting = 0;
    std::vector<int> m_afterFreeze;
};
