/*
 * Small factories for named buttons and captions parented to a widget, plus the button-row layout
 * used at the foot of dialogs.
 */
#include "platform/DialogButtons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace orkal::platform {

QPushButton* NamedButton(QWidget* parent, const QString& text, const char* objectName, bool isDefault,
                         int minimumHeight) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setDefault(isDefault);
    // A zero or negative height keeps the style's default height.
    if (minimumHeight > 0)
        button->setMinimumHeight(minimumHeight);
    return button;
}

QPushButton* ListButton(QWidget* parent, const char* objectName, const QString& text) {
    return NamedButton(parent, text, objectName, false, kListButtonHeight);
}

QLabel* NamedLabel(QWidget* parent, const char* objectName, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    return label;
}

QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> left, std::initializer_list<QPushButton*> right) {
    // The row has no parent; it is owned by whichever layout or widget the caller installs it in.
    auto* row = new QHBoxLayout;
    for (QPushButton* b : left)
        row->addWidget(b);
    // Buttons keep their list order, and the stretch pushes the right group to the far edge.
    row->addStretch(1);
    for (QPushButton* b : right)
        row->addWidget(b);
    return row;
}

} // namespace orkal::platform
