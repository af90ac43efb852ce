#pragma once

#include "db/ConnectionSet.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orkal::admin {

// "Новая группа" / "Изменить группу": a group's name and parent, written through GOODS_IO_PROC.
class TfmGroupEdit : public QDialog {
    Q_OBJECT
public:
    // A new group under `parent`: its code comes from MAX_GOOD_ID_PROC.
    TfmGroupEdit(db::ConnectionSet& main, db::ConnectionSet& set2, int parent, const QString& parentName,
                 QWidget* parent_ = nullptr);
    // An existing group.
    TfmGroupEdit(db::ConnectionSet& main, db::ConnectionSet& set2, int id, const QString& name, int parent,
                 const QString& parentName, QWidget* parent_ = nullptr);

    QLabel* lblName = nullptr;
    QLineEdit* edGroupID = nullptr;
    QLineEdit* edGroupName = nullptr;
    QLineEdit* edParentGroup = nullptr;
    QToolButton* btnParent = nullptr;
    QToolButton* btnParentClear = nullptr;
    QPushButton* btnOk = nullptr; // "СОЗДАТЬ" or "ОК"
    QPushButton* btnCancel = nullptr;

    bool IsNew() const { return m_isNew; }
    int GroupId() const { return m_id; }
    int ParentId() const { return m_parent; }

    void ChooseParent();
    void Save();

private:
    TfmGroupEdit(db::ConnectionSet& main, db::ConnectionSet& set2, bool isNew, QWidget* parent);

    db::ConnectionSet& m_main;
    db::ConnectionSet& m_set2;
    bool m_isNew;
    int m_id = 0;
    int m_parent = 0;
};

} // namespace orkal::admin
