#pragma once

#include "db/SupplierStore.h"

#include <QString>

namespace orkal::warehouse {

inline constexpr const char* kSuppliersCaption = "Контрагенты";
inline constexpr const char* kPartnersCaption = "Партнеры";
inline constexpr const char* kSupplierNewCaption = "Контрагент. Новый";
inline constexpr const char* kSupplierEditCaption = "Контрагент. Изменить";
inline constexpr const char* kSupplierViewCaption = "Контрагент. Просмотр";

inline constexpr const char* kSupplierNameMissing = "Отсутствует название Контрагента.";
inline constexpr const char* kSupplierRoleMissing = "Не указан статус контрагента (покупатель/поставщик).";
inline constexpr const char* kSupplierInnRefused = "ИНН контрагента должен состоять из 10 или 12 цифр.";
inline constexpr const char* kSupplierProcedureFailed = "При выполнении операции произошла ошибка БД.";
inline constexpr const char* kSupplierRolesFailed = "При записи контрагента произошел сбой БД.";
inline constexpr const char* kSupplierDeleteFailed = "При выполнении операции произошел сбой СУБД.";
inline constexpr const char* kSupplierInUse =
    "Контрагент указан в складских документах, удалить его нельзя.\r\n"
    "Чтобы он больше не предлагался, снимите в карточке отметку \"действующий\".";
inline constexpr const char* kSuppliersReadFailed = "Нет соединения с БД";

// "Удалить контрагента NAME ?"
QString DeleteSupplierQuestion(const QString& shownName);

// The texts with their leading and trailing blanks removed: what is stored.
db::SupplierRecord TrimmedSupplier(const db::SupplierRecord& typed);

// Why the (trimmed) counterparty cannot be saved, or empty when it can, in this order: no name at
// all, no role, a taxpayer number that is not 10 or 12 digits (an empty one is allowed), a text
// longer than its column or with characters the database cannot hold.
QString CheckSupplier(const db::SupplierRecord& record);

// The list's filters after a save: widened to show the saved row's roles, and no longer limited
// to active rows when the row is inactive.
db::SupplierFilter FilterShowing(db::SupplierFilter filter, const db::SupplierRecord& saved);

} // namespace orkal::warehouse
