#include "platform/DialogButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace orkal::platform {

QPushButton* NamedButton(QWidget* parent, const QString& text, const char* objectName, bool isDefault,
                         int minimumHeight) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setDefault(isDefault);
    if (minimumHeight > 0)
        button->setMinimumHeight(minimumHeight);
    return button;
}

QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> left, std::initializer_list<QPushButton*> right) {
    auto* row = new QHBoxLayout;
    for (QPushButton* b : left)
        row->addWidget(b);
    row->addStretch(1);
    for (QPushButton* b : right)
        row->addWidget(b);
    return row;
}

} // namespace orkal::platform
