#pragma once

#include <QString>
#include <initializer_list>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace orkal::platform {

inline constexpr int kListButtonHeight = 36;

// A push button named as the program's windows name theirs ("btnOK", "btnClose").
QPushButton* NamedButton(QWidget* parent, const QString& text, const char* objectName, bool isDefault = false,
                         int minimumHeight = 0);

// The list windows' buttons are tall enough for a finger on a touch screen.
QPushButton* ListButton(QWidget* parent, const char* objectName, const QString& text);

// A caption named as the program's windows name theirs ("Label1").
QLabel* NamedLabel(QWidget* parent, const char* objectName, const QString& text);

// The button row at the foot of a dialog: the `left` buttons, a stretch, then the `right` ones.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> left, std::initializer_list<QPushButton*> right);

} // namespace orkal::platform
