#include "wifi/CameraRequests.h"

#include "wifi/HttpStatusLine.h"

#include "kit/FailureTexts.h"

#include "platform/win/core/WString.h"
#include "platform/win/window/WinUser.h"

#include <utility>

namespace wifi {

CameraRequests::CameraRequests(HWND window, UINT message)
    : window_(window), message_(message), thread_([this] { Run(); }) {}

CameraRequests::~CameraRequests() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
        queue_.clear();
    }
    callOff_.CallOff();
    wake_.notify_all();
    thread_.join();
}

CameraRequests::Ticket CameraRequests::Send(std::vector<std::string> urls, int setting) {
    Ticket ticket = 0;
    {
        std::lock_guard lock(mutex_);
        // Back to the last job of no setting: the values of other settings waiting meanwhile
        // are passed over, as the camera ends with the same whatever their order.
        if (setting != 0)
            for (auto job = queue_.rbegin(); job != queue_.rend() && job->setting != 0; ++job)
                if (job->setting == setting) {
                    job->urls = std::move(urls);
                    return job->ticket;
                }
        ticket = ++lastTicket_;
        queue_.push_back(Job{ticket, std::move(urls), setting});
    }
    wake_.notify_all();
    return ticket;
}

std::vector<CameraRequests::Answer> CameraRequests::Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(answers_, {});
}

void CameraRequests::Run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return ending_ || !queue_.empty(); });
            if (ending_)
                return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        Answer answer{job.ticket, false, 0, {}};
        for (const std::string& url : job.urls) {
            CameraReply reply = AskCamera(url, &callOff_);
            if (!reply.Taken()) {
                answer.refusal = std::move(reply);
                break;
            }
            ++answer.taken;
        }
        answer.whole = answer.taken == job.urls.size();
        {
            std::lock_guard lock(mutex_);
            if (ending_)
                return;
            answers_.push_back(std::move(answer));
        }
        ::PostMessage(window_, message_, 0, 0);
    }
}

std::u16string CameraFailureText(const CameraReply& reply) {
    std::u16string status;
    if (reply.outcome == CameraReply::Outcome::Refused) {
        HttpStatusLine line = HttpStatusLine::Parse(reply.statusLine);
        // The code libcurl read counts; a line that says another is not shown for it.
        if (!line.valid || line.code != reply.code)
            line = HttpStatusLine::FromParts(static_cast<int>(reply.code), {});
        status = u"HTTP " + ms::FromUtf8(line.text);
    }
    return ms::ui::FailureText(u"set format error", {status});
}

} // namespace wifi
