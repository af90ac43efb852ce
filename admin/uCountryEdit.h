#pragma once

#include "db/ConnectionSet.h"
#include "db/CountryStore.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace orkal::admin {

// The country editor: adds a country, or changes the one it was given, on the list's connection.
class TfmCountryEdit : public QDialog {
    Q_OBJECT
public:
    // `row` null adds a country.
    TfmCountryEdit(db::ConnectionSet& set, const db::CountryRecord* row, QWidget* parent = nullptr);

    // COUNTRY_ID_RECORD of the country saved by "OK".
    int SavedId() const { return m_savedId; }

    QLineEdit* edName = nullptr;
    QLineEdit* edCode = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void Save();

    db::ConnectionSet& m_set;
    int m_id = 0;
    int m_savedId = 0;
};

} // namespace orkal::admin
