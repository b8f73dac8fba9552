// The camera's settings from the main window: the Video Setting dialog and the two resolution
// commands, whose stream restart waits for the camera (TIMER_STREAM_RESTART). The requests go
// through the window's worker (wifi::CameraRequests), and their answers come back here.
#include "wifi/CameraLink.h"
#include "wifi/CameraRequests.h"
#include "wifi/LiveStream.h"
#include "wifi/WifiGlobals.h"
#include "wifi/WifiMicroscopeDlg.h"
#include "wifi/WifiVideoSettingDlg.h"

#include "measure/Units.h"

unsigned long long CWifiMicroscopeDlg::AskCamera(std::vector<std::string> urls,
                                                 const CameraAsk& ask) {
    if (m_released || !m_hWnd)
        return 0;
    if (!m_cameraRequests)
        m_cameraRequests = std::make_unique<wifi::CameraRequests>(m_hWnd, WM_APP_CAMERA_ANSWER);
    if (ask.resolution) {
        // Due before the request leaves: the camera ends or resizes the stream as it switches,
        // which may come before its answer does.
        ++m_resolutionsAsked;
        g_streamRestartDue = true;
        SetTimer(TIMER_STREAM_RESTART, 5000, nullptr);
    }
    const unsigned long long ticket = m_cameraRequests->Send(std::move(urls), ask.control);
    // A job replaced keeps its ticket, and is followed as the newer one.
    CameraAsk& kept = m_cameraAsks[ticket];
    kept = ask;
    kept.asked = ++m_cameraJobsAsked;
    return ticket;
}

void CWifiMicroscopeDlg::ForgetCameraAsker(const CWifiVideoSettingDlg* dialog) {
    for (auto& [ticket, ask] : m_cameraAsks)
        if (ask.dialog == dialog)
            ask.dialog = nullptr;
}

LRESULT CWifiMicroscopeDlg::OnCameraAnswer(WPARAM, LPARAM) {
    // While a failure's box stands, the answers that come meanwhile wait for the loop below, so
    // that they are followed and said in the order asked.
    if (m_followingCameraAnswers)
        return 0;
    m_followingCameraAnswers = true;
    while (m_cameraRequests) {
        const std::vector<wifi::CameraRequests::Answer> answers = m_cameraRequests->Take();
        if (answers.empty())
            break;
        for (const wifi::CameraRequests::Answer& answer : answers) {
            // Looked up afresh for each: a dialog may have closed while a box stood.
            const auto found = m_cameraAsks.find(answer.ticket);
            if (found == m_cameraAsks.end())
                continue;
            const CameraAsk ask = found->second;
            m_cameraAsks.erase(found);
            FollowCameraAnswer(answer.ticket, ask, answer.whole, answer.taken, answer.refusal);
        }
    }
    m_followingCameraAnswers = false;
    return 0;
}

void CWifiMicroscopeDlg::FollowCameraAnswer(unsigned long long ticket, const CameraAsk& ask,
                                            bool whole, size_t takenCount,
                                            const CameraReply& refusal) {
    if (ask.resolution) {
        --m_resolutionsAsked;
        if (whole) {
            // Its restart stays due (unless the stream restarted meanwhile).
            m_resolutionTaken = m_resolutionTaken || g_streamRestartDue;
            if (ask.width > 0) {
                g_captureWidth = ask.width;
                g_captureHeight = ask.height;
                UpdateStatusTexts();
            }
        } else if (m_resolutionsAsked == 0 && !m_resolutionTaken && g_streamRestartDue) {
            // The camera kept its size: nothing to restart for. An end of the stream that the
            // restart would have covered is followed now.
            KillTimer(TIMER_STREAM_RESTART);
            g_streamRestartDue = false;
            FollowStream();
        }
    }
    // The dialog shows what the camera kept before the box says why.
    if (ask.dialog)
        ask.dialog->FollowCameraAnswer(ticket, takenCount);
    if (whole) {
        m_cameraFailureSaid.clear();
        return;
    }
    // Said already, when it was asked before that box (a value replaced since counts as asked
    // anew): the operator learns of a new failure, not of each job that waited behind one.
    const std::u16string text = wifi::CameraFailureText(refusal);
    if (text == m_cameraFailureSaid && ask.asked <= m_cameraFailureSaidAfter)
        return;
    m_cameraFailureSaid = text;
    m_cameraFailureSaidAfter = m_cameraJobsAsked;
    CWnd* owner = ask.dialog ? static_cast<CWnd*>(ask.dialog) : this;
    owner->MessageBox(text.c_str(), nullptr, MB_OK);
}

void CWifiMicroscopeDlg::OnDeviceSetting() {
    CWifiVideoSettingDlg dialog(*this);
    const INT_PTR result = dialog.DoModal();
    // Its requests still out are followed here from now on.
    ForgetCameraAsker(&dialog);
    if (result != IDOK || m_playing != 1 || !m_stream)
        return;
    if (ReadVideoSize())
        UpdateStatusTexts();
}

void CWifiMicroscopeDlg::AskResolution(int videoIndex, int width, int height) {
    CameraAsk ask;
    ask.resolution = true;
    ask.width = width;
    ask.height = height;
    AskCamera({ResolutionUrl(ReadCameraLink(), videoIndex)}, ask);
}

void CWifiMicroscopeDlg::OnResolution640x480() {
    AskResolution(3, 640, 480);
}

void CWifiMicroscopeDlg::OnResolution1280x1024() {
    AskResolution(4, 1280, 1024);
}
