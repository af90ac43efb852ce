// The marking-code check's progress window: how it looks, its moving gauge, who may close it, its
// stop button; the screen adapter with its boxes; and a whole check against the real driver
// simulator with the window on screen while the verdict is awaited.
#include "emulators/DriverSimulator.h"
#include "register/uCodeValidationProcess.h"
#include "support/ScriptedResponder.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace orkal;
using kkt::TfmCodeValidationProcess;
using platform::MessageButton;
using platform::MessageKind;

// Deletes objects that called deleteLater, so a test can check at once whether a close freed the
// window.
void FreeDeferred() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(CodeValidationWindow, StaysOnTopWithAQuietBlueGaugeAndAStopButton) {
    TfmCodeValidationProcess w;
    EXPECT_EQ(w.windowTitle(), "Проверка КМ");
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(w.contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_EQ(w.Gauge1()->objectName(), "Gauge1");
    EXPECT_EQ(w.Gauge1()->minimum(), 0);
    // The gauge runs from 0 to 20 with no text, and its timer ticks every 100 ms.
    EXPECT_EQ(w.Gauge1()->maximum(), 20);
    EXPECT_FALSE(w.Gauge1()->isTextVisible());
    EXPECT_TRUE(w.Gauge1()->styleSheet().contains("blue"));
    EXPECT_EQ(w.Label1()->objectName(), "Label1");
    EXPECT_EQ(w.btnStop()->objectName(), "btnStop");
    EXPECT_EQ(w.btnStop()->text(), "ОСТАНОВИТЬ");
    EXPECT_EQ(w.Timer1()->interval(), 100);
}

TEST(CodeValidationWindow, TheGaugeMovesWhileShownAndWrapsFromTwentyToZero) {
    TfmCodeValidationProcess w;
    EXPECT_FALSE(w.Timer1()->isActive());
    w.Gauge1()->setValue(18);
    QList<int> seen;
    QObject::connect(w.Gauge1(), &QProgressBar::valueChanged, [&](int v) { seen << v; });
    w.show();
    // From 18 the first three ticks after show give 19, 20, then 0, so the gauge wraps instead of
    // stopping; hiding stops the timer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() >= 3; }, 5000));
    EXPECT_EQ(seen.mid(0, 3), (QList<int>{19, 20, 0}));
    w.hide();
    EXPECT_FALSE(w.Timer1()->isActive());
}

TEST(CodeValidationWindow, ClosesOnlyWhenAllowedAndFreesItselfOnlyWhenToldTo) {
    QPointer<TfmCodeValidationProcess> w = new TfmCodeValidationProcess;
    w->show();
    w->close();
    // Until SetMayClose(true) a close is refused and the window stays visible.
    EXPECT_TRUE(w->isVisible()) << "the cashier cannot close it while the check runs";

    w->SetMayClose(true);
    w->close();
    FreeDeferred();
    // QPointer nulls itself on deletion: after an allowed close and flushed deletes the window
    // still exists, only hidden.
    ASSERT_FALSE(w.isNull());
    EXPECT_FALSE(w->isVisible());

    w->show();
    w->SetFreeOnClose(true);
    w->close();
    FreeDeferred();
    // With SetFreeOnClose(true) the close schedules deletion, and flushing deferred deletes nulls
    // the pointer.
    EXPECT_TRUE(w.isNull());
}

// The adapter as the sales screen completes it.
class Screen final : public kkt::CodeValidationScreen {
public:
    using CodeValidationScreen::CodeValidationScreen;
    // The hooks only record their calls in events.
    void RestoreMarkingStatus() override { events << "restore"; }
    void DisableSettling() override { events << "disableSettling"; }
    QStringList events;
};

TEST(CodeValidationScreen, OneWindowShownRetextedAndClosedWithTheStopButtonOff) {
    kkt::SessionFlags flags;
    Screen screen(flags, nullptr);
    EXPECT_EQ(screen.Window(), nullptr);
    // Closing before any window exists does nothing.
    screen.CloseCheckProgress(); // nothing to close yet

    screen.ShowCheckProgress("Открываю соединение с ККТ...");
    TfmCodeValidationProcess* w = screen.Window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->StatusText(), "Открываю соединение с ККТ...");
    EXPECT_FALSE(w->btnStop()->isEnabled());
    EXPECT_TRUE(w->Timer1()->isActive());

    screen.ShowCheckProgress("Выполняю проверку КМ. Ждите...");
    // A second ShowCheckProgress reuses the same window and only changes its text.
    EXPECT_EQ(screen.Window(), w);
    EXPECT_EQ(w->StatusText(), "Выполняю проверку КМ. Ждите...");

    screen.CloseCheckProgress();
    EXPECT_FALSE(w->isVisible());
    // The window hides but keeps MayClose false; closing again while hidden does nothing.
    EXPECT_FALSE(w->MayClose()) << "closed by the check, closable by no one else";
    screen.CloseCheckProgress();

    // Enabled, the button gives the online check up.
    screen.ShowCheckProgress("Ожидаю ответ от ИСМ...");
    EXPECT_FALSE(w->btnStop()->isEnabled());
    // ShowCheckProgress leaves the stop button disabled, so it is enabled by hand to show that a
    // click sets both stop flags.
    w->btnStop()->setEnabled(true);
    w->btnStop()->click();
    EXPECT_TRUE(flags.checkWorkerStop.IsSet());
    EXPECT_TRUE(flags.checkStopPressed.IsSet());
}

// Keeps every box request as it came.
class CapturingResponder final : public platform::MessageResponder {
public:
    // Becomes the message responder for its lifetime and puts the previous one back in its
    // destructor, so boxes the screen shows land in requests.
    CapturingResponder() : m_previous(platform::SetMessageResponder(this)) {}
    ~CapturingResponder() override { platform::SetMessageResponder(m_previous); }
    std::vector<platform::MessageRequest> requests;
    MessageButton answer = MessageButton::Ok;

    MessageButton ShowMessage(const platform::MessageRequest& request) override {
        requests.push_back(request);
        return answer;
    }
    // Only message boxes matter here; dialogs, file choices and previews get neutral answers.
    int RunModal(QDialog&) override { return 0; }
    QString ChooseFile(const platform::FileDialogRequest&) override { return {}; }
    bool ShowPrintPreview(const platform::PrintPreviewRequest&) override { return false; }

private:
    platform::MessageResponder* m_previous;
};

TEST(CodeValidationScreen, BoxesHaveNoCaptionAndOnlyYesSells) {
    kkt::SessionFlags flags;
    Screen screen(flags, nullptr);
    CapturingResponder boxes;
    screen.ShowError("ошибка");
    screen.ShowWarning("предупреждение");
    ASSERT_EQ(boxes.requests.size(), 2u);
    EXPECT_EQ(boxes.requests[0].kind, MessageKind::Error);
    EXPECT_EQ(boxes.requests[0].text, "ошибка");
    EXPECT_EQ(boxes.requests[1].kind, MessageKind::Warning);
    EXPECT_EQ(boxes.requests[1].text, "предупреждение");

    // Each answer is tried in turn: only Yes makes AskToSell true, and each question offers Yes,
    // No and Cancel with No as default.
    for (const auto& [answer, sells] :
         {std::pair{MessageButton::Yes, true}, std::pair{MessageButton::No, false},
          std::pair{MessageButton::Cancel, false}}) {
        boxes.answer = answer;
        EXPECT_EQ(screen.AskToSell("Будем продавать этот товар?"), sells);
        const platform::MessageRequest& asked = boxes.requests.back();
        EXPECT_EQ(asked.kind, MessageKind::Question);
        EXPECT_EQ(asked.buttons, MessageButton::Yes | MessageButton::No | MessageButton::Cancel);
        EXPECT_EQ(asked.defaultButton, MessageButton::No);
    }
    // None of the boxes has a caption.
    for (const platform::MessageRequest& r : boxes.requests)
        EXPECT_TRUE(r.caption.isEmpty());
}

TEST(CodeValidationScreen, AVerdictThatNeverComesEndsByTheDeadlineWithTheWindowAlive) {
    orkal::testing::SimulatorProcess sim;
    // An hour's delay (3600000 ms) keeps the verdict from coming during the test, so the 1000 ms
    // online deadline ends the wait.
    sim.Start({.config = R"({"marking": {"default": {"delayMs": 3600000}}})", .args = {}});
    kkt::RegisterCore core(kkt::DriverEndpoint{"127.0.0.1", sim.Port(), 2000, 5000});
    core.state.registerPortName = "COM3";
    core.state.registerBaudRate = "115200";
    Screen screen(core.flags, nullptr);
    orkal::testing::ScriptedResponder boxes;
    // Exactly one box is expected, answered with Ok.
    boxes.ExpectMessage(MessageButton::Ok);

    // What the window shows while the check waits, looked at from the main thread's event loop.
    QSet<QString> texts;
    QSet<int> gauge;
    QTimer look;
    // The timer fires on the main thread only if the check keeps the event loop turning while it
    // waits; it samples the status text and gauge value while the window is visible.
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (screen.Window() && screen.Window()->isVisible()) {
            texts << screen.Window()->StatusText();
            gauge << screen.Window()->Gauge1()->value();
        }
    });
    look.start(50);
    kkt::MarkCheckInput input;
    input.formattedCode = "0104600439931256215Mfq8k,\x1d"
                          "93dGVz";
    kkt::MarkCheckTimings timings;
    timings.onlineDeadlineMs = 1000;
    const kkt::MarkCheckResult r = kkt::CheckMarkCodeInRegister(core, screen, input, {}, timings);
    look.stop();

    // Past the deadline the code is not accepted; the window was seen with the waiting text and at
    // least three gauge values, ends hidden but not freed, and the deadline is reported as a stop
    // by the user in one warning.
    EXPECT_FALSE(r.accepted);
    EXPECT_TRUE(texts.contains("Ожидаю ответ от ИСМ...")) << texts.values().join(", ").toStdString();
    EXPECT_GE(gauge.size(), 3) << "the gauge kept moving";
    ASSERT_NE(screen.Window(), nullptr);
    EXPECT_FALSE(screen.Window()->isVisible());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].kind, MessageKind::Warning);
    EXPECT_EQ(boxes.Boxes()[0].text, "Процедура проверки КМ в ИСМ прервана пользователем.");
    // The session is no longer held once the check is over.
    EXPECT_FALSE(core.flags.sessionHeld);
}

} // namespace
