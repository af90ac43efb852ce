// The progress window of register operations: how it looks, its modes, its closed flag, and that
// a step text is on screen before the main thread goes back to the driver.
#include "register/uPrinttMessage.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

using orkal::kkt::TfmPrinttMessage;

namespace {

TEST(ProgressWindow, StaysOnTopWithoutACloseBoxAndSaysPrintingByDefault) {
    TfmPrinttMessage w;
    const Qt::WindowFlags flags = w.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint)); // only the hints given below
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_EQ(w.findChildren<QLabel*>().size(), 1);
    EXPECT_EQ(w.StepText(), "Идет печать...");
}

TEST(ProgressWindow, ModesSetTheirTextBeforeShowing) {
    const struct {
        int mode;
        const char* text;
    } cases[] = {
        {1, "Идет печать X-отчета..."},  {2, "Идет печать Z-отчета..."},
        {3, "Открываю смену. Ждите..."}, {0, "Идет печать..."}, // no mode: the default stays
        {4, "Идет печать..."},
    };
    for (const auto& c : cases) {
        TfmPrinttMessage w;
        w.SetMode(c.mode);
        EXPECT_EQ(w.Mode(), c.mode);
        w.ShowStep("Х-отчет");
        EXPECT_EQ(w.windowTitle(), "Х-отчет");
        EXPECT_EQ(w.StepText(), c.text) << c.mode;
        w.close();
    }
}

TEST(ProgressWindow, ClosedFlagIsSetByEveryCloseAndClearedByEveryShow) {
    TfmPrinttMessage w;
    w.ShowStep("Открытие смены", "Устанавливаю соединение с ККТ... Ждите...");
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.ProgressWindowClosed().IsSet());
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.ProgressWindowClosed().IsSet());

    w.ShowStep("Открытие смены", "Выполняю операцию. Ждите...");
    EXPECT_FALSE(w.ProgressWindowClosed().IsSet());
    // The operation waits for the flag before it shows an error.
    QTimer::singleShot(0, &w, &QWidget::close);
    EXPECT_TRUE(orkal::platform::WaitFor(w.ProgressWindowClosed(), 5000));
    EXPECT_FALSE(w.isVisible());

    // Shown again for the next step while still open: the step text changes, the flag stays clear.
    w.ShowStep("Закрытие смены", "Устанавливаю соединение с ККТ. Ждите...");
    w.ShowStep("Закрытие смены", "Выполняю операцию. Ждите...");
    EXPECT_EQ(w.StepText(), "Выполняю операцию. Ждите...");
    EXPECT_FALSE(w.ProgressWindowClosed().IsSet());
    w.close();
}

// Records the label's text each time it is painted.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QLabel* label) : m_label(label) { label->installEventFilter(this); }
    QStringList painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_label && event->type() == QEvent::Paint)
            painted << m_label->text();
        return false;
    }

private:
    QLabel* m_label;
};

TEST(ProgressWindow, StepTextIsPaintedBeforeTheCallGoesOn) {
    TfmPrinttMessage w;
    PaintWatch watch(w.Label());
    w.ShowStep("Подключение ККТ", "Соединяюсь с драйвером....");
    ASSERT_FALSE(watch.painted.isEmpty());
    EXPECT_EQ(watch.painted.last(), "Соединяюсь с драйвером....");
    // No event loop turns between the change and the check, as none does while the driver answers.
    w.SetStepText("Открываю сеанс связи с ККТ... ");
    EXPECT_EQ(watch.painted.last(), "Открываю сеанс связи с ККТ... ");
    w.SetStepText("Запрашиваю данные из ККТ... ");
    EXPECT_EQ(watch.painted.last(), "Запрашиваю данные из ККТ... ");
    w.close();
}

} // namespace
