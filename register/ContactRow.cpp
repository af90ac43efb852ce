/*
 * Creates the caption and value labels under `owner` and lays them side by side, followed by a
 * stretch, in a new line appended to `layout`.
 */
#include "register/ContactRow.h"

#include <QBoxLayout>
#include <QLabel>

namespace orkal::kkt {

ContactRow AddContactRow(QWidget* owner, QBoxLayout* layout) {
    ContactRow row{new QLabel(owner), new QLabel(owner)};
    row.caption->setObjectName("lblContactCaption");
    row.value->setObjectName("lblContact");
    auto* line = new QHBoxLayout;
    line->addWidget(row.caption);
    line->addWidget(row.value);
    line->addStretch();
    layout->addLayout(line);
    return row;
}

} // namespace orkal::kkt
