#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

namespace orkal::app {

// "Выбор типа операции": the four operation types with the current one selected. OK ends the
// dialog with the chosen type plus 20, "ОТМЕНА" with 0.
class TfmOperationSelect : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResultBase = 20;

    explicit TfmOperationSelect(int currentType, QWidget* parent = nullptr);

    QListWidget* List() const { return m_list; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Choose();

    QListWidget* m_list = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace orkal::app
