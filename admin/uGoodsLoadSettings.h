#pragma once

#include "platform/firebird/FbDatabase.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace orkal::admin {

class ExchangeWork;

// Loading goods from a CSV file into a group (mode 1) or unloading a group, or the whole
// catalogue, into one (mode 2). The work runs on its own attachment in a worker thread; the
// window shows its counters and answers "ОСТАНОВИТЬ" while it runs.
class TfmGoodsLoadSettings : public QDialog {
    Q_OBJECT
public:
    enum Mode { kLoad = 1, kUnload = 2 };
    enum Result { kSuccess = 0, kError = 1, kStopped = 2 };

    TfmGoodsLoadSettings(const platform::FbConnectParams& params, Mode mode, QWidget* parent = nullptr);
    ~TfmGoodsLoadSettings() override;

    Mode WindowMode() const { return m_mode; }
    bool Running() const;

    QTreeWidget* TreeView1 = nullptr;
    QPushButton* btnLoad = nullptr;
    QPushButton* btnClose = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* Label3 = nullptr;
    QGroupBox* grbLoadMove = nullptr;
    QLabel* lblReadCount = nullptr;
    QLabel* lblLoadCount = nullptr;
    QLabel* lblUpdateCount = nullptr;
    QGroupBox* grbUnloadMove = nullptr;
    QLabel* lblUnloadCount = nullptr;
    QGroupBox* grbResult = nullptr;
    QLabel* lblResult = nullptr;
    QCheckBox* chAddHead = nullptr;
    QCheckBox* chNumberToText = nullptr;
    QListWidget* listEdizm1 = nullptr;
    QListWidget* listEdizm2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Build();
    void FillTree();
    void Action();
    void Load(int group);
    void Unload(int group, const QString& groupName);
    void MarkRunning(const QString& status);
    void ShowProgress();
    void Finished();
    void FinishWith(Result result);

    platform::FbConnectParams m_params;
    Mode m_mode;
    ExchangeWork* m_work = nullptr;
    QTimer* m_progressTimer = nullptr;
};

// Opens the window modally in the mode, built anew each time.
void ShowGoodsLoadSettings(const platform::FbConnectParams& params, TfmGoodsLoadSettings::Mode mode,
                           QWidget* parent = nullptr);

} // namespace orkal::admin
