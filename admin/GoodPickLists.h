#pragma once

#include "db/ConnectionSet.h"

#include <Qt>

class QComboBox;

namespace orkal::admin {

// Item data of the goods editor's pick lists.
inline constexpr int kNumberRole = Qt::UserRole + 1; // kind, rate, unit or mark type number
inline constexpr int kStoredRole = Qt::UserRole + 2; // text stored: kind code, unit text

void FillKindList(QComboBox* list);                          // payment kinds 1-4
void FillVatList(QComboBox* list);                           // rates 1-12
void FillUnitList(QComboBox* list, db::ConnectionSet& main); // the shop's units or all; throws DbError
void FillMarkTypeList(QComboBox* list,
                      db::ConnectionSet& main); // "немаркированный товар" first; throws DbError
// The item with this number; -1 when there is none.
int FindNumber(const QComboBox* list, int number);

} // namespace orkal::admin
