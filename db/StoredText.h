#pragma once

#include <QString>
#include <initializer_list>

namespace orkal::db {

// Why a text cannot be stored in a VARCHAR column of `width` characters (too long, or holding
// characters outside the database's code page), naming the field by its label; empty when it can.
QString StoredTextProblem(const QString& label, const QString& text, int width);

// Whether the text is empty or consists of one of the given numbers of digits.
bool IsDigitsOfLength(const QString& text, std::initializer_list<int> lengths);

} // namespace orkal::db
