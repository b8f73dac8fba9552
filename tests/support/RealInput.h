// Real input for the tests under a window manager (tests/support/under_window_manager.sh):
// clicks and keys through the X server (xdotool), so that they go where the window manager
// and the X server send them, and a driver that acts step by step as an operator would, also
// while a modal dialog runs its own loop.
#pragma once

#include "platform/win/window/Application.h"
#include "platform/win/window/Framework.h"

#include "tests/support/Pump.h"

#include <QApplication>
#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ms::test {

// An operator's steps: each waits until its condition holds (a generous bound against a hang,
// never a pause), then acts. The steps run from a timer, so they go on inside whatever event
// loop runs (a modal dialog's too); xdotool runs without blocking the loop.
class RealInput {
public:
    using Check = std::function<bool()>;
    using Act = std::function<void()>;

    // Waits until `ready`, then acts; `what` names the step when it never gets ready.
    RealInput& Then(std::string what, Check ready, Act act = {}) {
        steps_.push_back({std::move(what), std::move(ready), std::move(act)});
        return *this;
    }
    // xdotool with `args`, once the previous xdotool has ended.
    RealInput& XDo(std::string what, QStringList args) {
        return Then(
            std::move(what), [] { return true; }, [this, args] { Start(args); });
    }
    RealInput& Click(std::string what, std::function<QWidget*()> target) {
        return Then(
            what, [target] { return target() && target()->isVisible(); },
            [this, target] {
                QWidget* w = target();
                const QPoint at = w->mapToGlobal(QPoint(w->width() / 2, w->height() / 2));
                Start({QStringLiteral("mousemove"), QString::number(at.x()),
                       QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
            });
    }
    // A click at a screen point the step computes when it acts, with the left button or with
    // `button` (xdotool's number: 3 is the right button).
    RealInput& ClickAt(std::string what, std::function<QPoint()> at, int button = 1) {
        return Then(
            std::move(what), [] { return true; },
            [this, at, button] {
                const QPoint p = at();
                Start({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                       QStringLiteral("click"), QString::number(button)});
            });
    }
    RealInput& Type(std::string what, const QString& text) {
        return XDo(std::move(what),
                   {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text});
    }
    RealInput& Key(std::string what, const QString& keys) {
        return XDo(std::move(what), {QStringLiteral("key"), keys});
    }

    // Runs the steps; false (with the step that never got ready in `Failed()`) when one did
    // not get ready within `perStep`.
    bool Run(std::chrono::milliseconds perStep = std::chrono::seconds(15)) {
        failed_.clear();
        next_ = 0;
        done_ = false;
        since_ = std::chrono::steady_clock::now();
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this, perStep] { Step(perStep); });
        timer.start();
        PumpUntil([this] { return done_; }, perStep * static_cast<int>(steps_.size() + 1));
        timer.stop();
        // An xdotool still running is waited for: it must not act on the next test.
        if (pending_ && pending_->state() != QProcess::NotRunning)
            pending_->waitForFinished(10000);
        pending_.reset();
        steps_.clear();
        if (!done_ && failed_.empty())
            failed_ = "the steps did not end";
        return failed_.empty();
    }
    const std::string& Failed() const { return failed_; }

private:
    struct Entry {
        std::string what;
        Check ready;
        Act act;
    };
    void Start(const QStringList& args) {
        auto p = std::make_shared<QProcess>();
        pending_ = p;
        p->start(QStringLiteral("xdotool"), args);
    }
    // A step that failed leaves no modal loop running: the test waits outside all of them.
    static void CloseModalWindows() {
        QTimer::singleShot(0, QCoreApplication::instance(), [] {
            for (int i = 0; i < 8; ++i) {
                // A dialog of ours ends its own loop; a box of Qt's own is closed.
                QWidget* box = QApplication::activeModalWidget();
                HWND dialog = ms::CurrentModalWindow();
                if (dialog && (!box || box == ms::WidgetOf(dialog)))
                    EndDialog(dialog, IDCANCEL);
                else if (box)
                    box->close();
                else
                    return;
                Pump();
            }
        });
    }
    bool XDoBusy() const { return pending_ && pending_->state() != QProcess::NotRunning; }
    void Step(std::chrono::milliseconds perStep) {
        if (done_ || busy_)
            return;
        busy_ = true; // an act may run events (and this timer) itself
        while (next_ < steps_.size() && !XDoBusy() && steps_[next_].ready()) {
            Entry& e = steps_[next_++];
            since_ = std::chrono::steady_clock::now();
            if (e.act)
                e.act();
        }
        if (next_ == steps_.size() && !XDoBusy()) {
            done_ = true;
        } else if (std::chrono::steady_clock::now() - since_ > perStep) {
            failed_ = next_ < steps_.size() ? steps_[next_].what : "xdotool did not end";
            done_ = true;
            CloseModalWindows();
        }
        busy_ = false;
    }

    std::vector<Entry> steps_;
    std::size_t next_ = 0;
    bool done_ = false;
    bool busy_ = false;
    std::string failed_;
    std::shared_ptr<QProcess> pending_;
    std::chrono::steady_clock::time_point since_;
};

} // namespace ms::test
