#pragma once

class QBoxLayout;
class QLabel;
class QWidget;

namespace orkal::kkt {

// The two labels that repeat the receipt's contact ("lblContactCaption", "lblContact"), added to
// the layout in a row of their own.
struct ContactRow {
    QLabel* caption = nullptr;
    QLabel* value = nullptr;
};
ContactRow AddContactRow(QWidget* owner, QBoxLayout* layout);

} // namespace orkal::kkt
