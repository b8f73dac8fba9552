#include "kit/FailureTexts.h"

#include "kit/LangText.h"

#include "platform/win/core/Format.h"

namespace ms::ui {

std::u16string FailureText(std::u16string first, std::initializer_list<std::u16string> more) {
    for (const std::u16string& part : more)
        if (!part.empty())
            first += u"\n" + part;
    return first;
}

std::u16string KeptRecordingLines(const std::vector<KeptRecording>& kept) {
    std::u16string lines;
    for (const KeptRecording& each : kept) {
        if (!lines.empty())
            lines += u'\n';
        lines += ms::Format(u"%s (%.1f\u00A0s)", each.path, each.seconds);
    }
    return lines;
}

std::u16string RecordingWriteFailure(const std::vector<KeptRecording>& kept,
                                     const std::u16string& path, const std::u16string& reason) {
    if (kept.empty())
        return FailureText(LangString(u"RecordWriteFail", u"The video file could not be written."),
                           {path, reason});
    return FailureText(
        LangString(u"RecordWriteKept", u"Writing the video file failed; the recording was kept:"),
        {KeptRecordingLines(kept), reason});
}

} // namespace ms::ui
