// Waiting in the main thread for a worker: the screen stays alive, the cashier's input waits.
#include "platform/EventWait.h"

#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <utility>

using orkal::platform::WaitFlag;
using orkal::platform::WaitFor;

namespace {

constexpr auto kWorkerPatience = std::chrono::seconds(30);

class Canvas final : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> onPaint;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Qt::white);
        if (onPaint)
            onPaint();
    }
};

} // namespace

// The first click's handler waits for a worker that finishes only once, during the wait, a timer
// has fired (and clicked the button again) and the screen has been painted. The second click is
// handled after the first run is over, and not lost.
TEST(EventWait, SecondClickWaitsUntilTheFirstRunIsOver) {
    QWidget window;
    auto* button = new QPushButton("РАСЧЕТ", &window);
    auto* canvas = new Canvas(&window);
    canvas->setGeometry(0, 40, 50, 50);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    int runs = 0;
    int inside = 0;
    int mostInside = 0;
    bool firstWaitEnded = false;
    QObject::connect(button, &QPushButton::clicked, [&] {
        ++runs;
        mostInside = std::max(mostInside, ++inside);
        WaitFlag done;
        std::thread worker;
        if (runs == 1) {
            auto clicked = std::make_shared<std::promise<void>>();
            auto painted = std::make_shared<std::promise<void>>();
            QTimer::singleShot(0, [&, clicked] {
                QTest::mouseClick(button, Qt::LeftButton);
                clicked->set_value();
            });
            canvas->onPaint = [painted, first = true]() mutable {
                if (std::exchange(first, false))
                    painted->set_value();
            };
            canvas->update();
            worker = std::thread([&done, clicked = clicked->get_future(), painted = painted->get_future()] {
                if (clicked.wait_for(kWorkerPatience) == std::future_status::ready &&
                    painted.wait_for(kWorkerPatience) == std::future_status::ready)
                    done.Set();
            });
        } else {
            worker = std::thread([&done] { done.Set(); });
        }
        const bool ended = WaitFor(done, 60000);
        worker.join();
        if (runs == 1)
            firstWaitEnded = ended;
        --inside;
    });

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(firstWaitEnded) << "timer, painting or the worker's flag did not get through";
    EXPECT_EQ(runs, 1) << "the second click ran inside the first";
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs == 2; }, 5000)) << "the held click was lost";
    EXPECT_EQ(mostInside, 1);
}

TEST(EventWait, DeadlineEndsAWaitNoOneEnds) {
    WaitFlag never;
    EXPECT_FALSE(WaitFor(never, 20));
    WaitFlag flag;
    flag.Set();
    EXPECT_TRUE(WaitFor(flag, 0));
    flag.Clear();
    EXPECT_FALSE(WaitFor(flag, 0));
}

// Slow work beside the event loop: timers fire while it runs, it has ended when the call
// returns, and what it threw reaches the caller.
TEST(EventWait, WorkBesideTheEventLoopLetsTimersRunAndReturnsItsFailure) {
    std::atomic<bool> timerFired{false};
    bool workEnded = false;
    QTimer::singleShot(0, [&] { timerFired = true; });
    orkal::platform::RunBesideEventLoop([&] {
        // Ends once the main thread's timer has fired, which needs the loop to turn meanwhile.
        const auto deadline = std::chrono::steady_clock::now() + kWorkerPatience;
        while (!timerFired && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        workEnded = true;
    });
    EXPECT_TRUE(timerFired);
    EXPECT_TRUE(workEnded);

    EXPECT_THROW(orkal::platform::RunBesideEventLoop([] { throw std::runtime_error("hash failed"); }),
                 std::runtime_error);
}
