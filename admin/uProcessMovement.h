#pragma once

#include "platform/firebird/FbDatabase.h"

#include <QDialog>
#include <atomic>

class QLabel;
class QProgressBar;
class QPushButton;

namespace orkal::admin {

// The small window that runs in front of an ATOL load (tag 1) or unload (tag 2): a status text, a
// bar that shows the work is alive, and "ОСТАНОВИТЬ", which asks and then raises the stop request.
// It closes only once the stop has been confirmed (or the work ended).
class TfmProcessMovement : public QDialog {
    Q_OBJECT
public:
    TfmProcessMovement(int tag, const QString& caption, QWidget* parent = nullptr);

    int Tag() const { return m_tag; }
    // Raised once the user confirmed the stop; read by the work before each line.
    bool StopRequested() const { return m_stop; }
    // Shows the work's progress: the bar takes one step per line and starts again when full.
    void Advance(qint64 lines, const QString& status);
    // The work ended: the window closes without asking.
    void WorkEnded();

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* btnStop = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    bool AskStop();

    int m_tag;
    bool m_marked = false; // btnStop's tag: the stop was confirmed
    bool m_ended = false;
    std::atomic<bool> m_stop{false};
};

// "Формат АТОЛ" under "Загрузка товаров": asks for the file, loads it behind the progress window
// (the parent disabled meanwhile) and reports the result.
void LoadAtolGoodsFile(const platform::FbConnectParams& params, QWidget* parent = nullptr);
// "Формат АТОЛ" under "Выгрузка товаров": writes the whole catalogue, groups first.
void UnloadAtolGoodsFile(const platform::FbConnectParams& params, QWidget* parent = nullptr);

} // namespace orkal::admin
