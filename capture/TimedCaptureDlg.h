// The timed-capture dialog that both programs share: from a start date and time given to the
// second, one picture per interval until a given number has been taken.
//
// A worker thread per started series waits for the start second, then posts the program's
// request message to the request window once per picture (TimedSeries.h); the pictures
// themselves are taken by that window on the user-interface thread, which answers each request
// once the picture is written or cannot be. "Completed" counts the pictures written, and the
// pictures not taken are said once per series, with how many and why, when the series is over
// (its last answer after its last interval, Stop, or leaving the dialog): a series runs
// unattended, so one message with the whole account serves the operator who comes back better
// than a box per failure that stays up and hides the count. A missed picture is not taken again
// later, and the series keeps its times.
//
// The worker only posts (its request, the series' end), so the dialog may wait for it without
// processing messages; every way out of the dialog (Cancel, Enter, the close box, the end of
// the series, destruction) stops the worker and waits for it first. Every way out leaves the
// dialog whatever its fields hold; only Start checks them. Times are read through GetLocalTime
// and GetTickCount64, so tests drive a series with the platform's test clock.
#pragma once

#include "capture/TimedSeries.h"

#include "platform/mfc/AfxWin.h"

#include <atomic>
#include <functional>

struct TimedCaptureProfile {
    int intervalSeconds = 3; // defaults of the fields
    int frameCount = 8;
    // Posted to the request window once per picture, wParam the dialog and lParam the series
    // (TimedSeriesOf); the window answers each with TellTimedCapture.
    UINT requestMessage = 0;
    // Sent to the request window, with the requests' parameters, when a series is over: the
    // window lets go of the series' request it has not begun (no frame came for it yet) and
    // answers how many it let go; at the series' end those count as not taken. 0 for a window
    // that begins or fails each picture when its request comes.
    UINT overMessage = 0;
    // Estimated size of a series of `frameCount` pictures in hundredths of a megabyte; called
    // on the user-interface thread. Null shows 0.
    std::function<long long(int frameCount)> estimateHundredths;
};

// 1 when `a` is later than `b`, -1 when earlier, 0 when equal; compares year, month, day,
// hour, minute and second, ignoring the day of the week and the milliseconds.
int CompareSystemTime(const SYSTEMTIME& a, const SYSTEMTIME& b);

// The size field's text: whole megabytes and hundredths, "%4d.%02d".
CString FormatSizeEstimate(long long hundredths);

// The start time the dialog offers at `now`: the first whole minute at least a minute ahead, so
// that Start pressed at once (or after a look at the fields) takes it; it runs on past midnight
// into the next day, month or year.
SYSTEMTIME OfferedStartTime(const SYSTEMTIME& now);

class CTimedCaptureDlg : public CDialog {
public:
    // `requestWindow` receives the profile's request message; it must outlive the dialog.
    CTimedCaptureDlg(TimedCaptureProfile profile, HWND requestWindow, CWnd* parent = nullptr);
    ~CTimedCaptureDlg() override;

    int m_intervalSeconds;
    int m_intervalMinutes = 0;
    int m_frameCount;
    int m_startDay = 0;
    int m_startHour = 0;
    int m_startMinute = 0;
    int m_startMonth = 0;
    int m_startSecond = 0;
    int m_startYear = 0;

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Enter: the dialog has no OK button, so Enter ends it as Cancel does.
    void OnOK() override;
    void OnCancel() override;

    // Reads the fields back (the exchange shows its message for a value out of range) and
    // copies the start date and time into `start`. FALSE when a field is out of range.
    BOOL GetStartTime(SYSTEMTIME* start);
    // The size of a series of m_frameCount pictures, in the size field.
    void UpdateSizeEstimate();
    // 1 while a series is wanted (Start pressed, and neither Stop came nor the series closed
    // at its end).
    int IsRunning() const { return m_running.load(); }
    // The pictures of the last series started, as answered so far.
    const TimedSeriesTally& Tally() const { return m_tally; }

protected:
    afx_msg void OnStart();
    afx_msg void OnFramesKillFocus();
    afx_msg LRESULT OnPictureAnswer(WPARAM series, LPARAM answer);
    afx_msg LRESULT OnSeriesEnd(WPARAM requested, LPARAM series);
    afx_msg LRESULT OnSeriesSettled(WPARAM, LPARAM series);
    DECLARE_MESSAGE_MAP()

private:
    struct Series;
    static DWORD WorkerMain(LPVOID series);
    void StartSeries();
    // Clears the running flag and waits until no worker runs.
    void StopWorker();
    // Says the pictures of the series not taken, once; a series stopped or left first lets go
    // of the request window's request not begun. `ended`: the series ran to its end, where
    // that request was let go and counted already.
    void CloseSeries(bool ended);
    // At the series' end, once every request is answered: closes it and the dialog.
    void SettleIfAnswered();
    void LoadTexts();

    TimedCaptureProfile m_profile;
    HWND m_requestWindow;
    // Manual reset, signalled while no worker runs; one per dialog, shared with nobody.
    HANDLE m_quitEvent = nullptr;
    std::atomic<int> m_running{0};
    // The series last started (numbered from 1) and its account; its answers are taken while it
    // is open, from Start until it is closed.
    LPARAM m_series = 0;
    bool m_seriesOpen = false;
    bool m_seriesEnded = false; // the worker made every request and waited the last interval
    int m_requested = 0;        // known at the end
    TimedSeriesTally m_tally;
};
