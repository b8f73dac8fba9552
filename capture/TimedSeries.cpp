#include "capture/TimedSeries.h"

#include "kit/LangText.h"

#include "platform/mfc/AfxWin.h"
#include "platform/win/core/Format.h"
#include "platform/win/window/WinUser.h"

namespace {

std::u16string Lang(const char16_t* key, const char16_t* english) {
    WCHAR text[256];
    GetLangText(key, text, 256, english);
    return text;
}

std::u16string Number(int n) {
    return ms::Format(u"%d", n);
}

} // namespace

TimedSeriesRef TimedSeriesOf(WPARAM wParam, LPARAM lParam) {
    return TimedSeriesRef{reinterpret_cast<HWND>(wParam), lParam};
}

bool TellTimedCapture(const TimedSeriesRef& series, const TimedPictureAnswer& answer) {
    if (!series || !IsWindow(series.dialog))
        return false;
    return SendMessage(series.dialog, WM_TIMED_PICTURE_ANSWER, static_cast<WPARAM>(series.series),
                       reinterpret_cast<LPARAM>(&answer)) == TRUE;
}

void TellSnapshotEnd(const TimedSeriesRef& series, const TimedPictureAnswer& answer) {
    if (TellTimedCapture(series, answer) || answer.kind != TimedPictureAnswer::NotWritten)
        return;
    // The system's reason follows the path, as a failed recording says it.
    std::u16string message = u"Picture Error\n" + answer.path;
    if (!answer.reason.empty())
        message += u"\n" + answer.reason;
    AfxMessageBox(message.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

void TimedSeriesTally::Add(const TimedPictureAnswer& answer) {
    switch (answer.kind) {
    case TimedPictureAnswer::Written:
        ++m_written;
        break;
    case TimedPictureAnswer::NoPicture:
        ++m_noPicture;
        break;
    case TimedPictureAnswer::NotWritten:
        if (m_notWritten++ == 0) {
            m_firstPath = answer.path;
            m_firstReason = answer.reason;
        }
        break;
    }
}

std::u16string TimedSeriesTally::Message() const {
    if (NotTaken() == 0)
        return {};
    // First the dialog's own word for the pictures written, whose count it shows. The numbers
    // follow the texts, so that a translation needs no placeholders.
    std::u16string text =
        Lang(u"Completed", u"Completed") + u": " + Number(m_written) + u" / " + Number(Answered());
    if (m_noPicture > 0)
        text += u"\n" + Lang(u"TimedNoPicture", u"Not taken, no picture came from the camera:") +
                u" " + Number(m_noPicture);
    if (m_notWritten > 0) {
        text += u"\n" + Lang(u"TimedNotWritten", u"Not taken, the file could not be written:") +
                u" " + Number(m_notWritten);
        if (!m_firstPath.empty())
            text += u"\n" + m_firstPath;
        if (!m_firstReason.empty())
            text += u"\n" + m_firstReason;
    }
    return text;
}
