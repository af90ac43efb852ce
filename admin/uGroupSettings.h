#pragma once

#include "db/ConnectionSet.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace orkal::admin {

// "Параметры для всех товаров в группе": kind, mark type, VAT and unit set on every good of a
// group and its subgroups at once.
class TfmGroupSettings : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Параметры для всех товаров в группе";

    TfmGroupSettings(db::ConnectionSet& main, int group, const QString& groupName, QWidget* parent = nullptr);

    QLabel* lblInfo = nullptr;
    QCheckBox* chType = nullptr;
    QComboBox* cmbType = nullptr;
    QCheckBox* chMarking = nullptr;
    QComboBox* cmbMarking = nullptr;
    QCheckBox* chNalog = nullptr;
    QComboBox* cmbNalog = nullptr;
    QCheckBox* chEdIzm = nullptr;
    QComboBox* cmbEdIzm = nullptr;
    QProgressBar* pbProgress = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    void Apply();

private:
    db::ConnectionSet& m_main;
    int m_group;
    QString m_groupName;
};

// "Дополнительные установки": the weight-barcode prefixes.
class TfmGoodsOtherSettings : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Дополнительные установки";

    explicit TfmGoodsOtherSettings(db::ConnectionSet& main, QWidget* parent = nullptr);

    QLineEdit* edWeightPrefix = nullptr;
    QPushButton* btnSet = nullptr;
    QPushButton* btnClose = nullptr;

    void Save();

private:
    db::ConnectionSet& m_main;
};

} // namespace orkal::admin
