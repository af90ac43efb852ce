#pragma once

#include "db/GoodsEditorStore.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace orkal::admin {

// The goods editor's rules, without widgets: what may be typed, the checks of "ОК" in their
// order, and the values the editor stores.

inline constexpr int kGoodNameWidth = 80;  // GOOD_NAME
inline constexpr int kPriceWidth = 10;     // GOOD_PRICE, "1234567.00"
inline constexpr int kBarcodeWidth = 32;   // GOOD_BARCODE
inline constexpr int kPackCountDigits = 6; // the pack-count field

namespace text {
inline constexpr const char* kBadId = " Недопустимое значение ID товара.     ";
inline constexpr const char* kNoUnit = " Не указаны единицы измерения (мера количества).     ";
inline constexpr const char* kBadUnit = " Некорректное значение параметра 'единицы измерения'.     ";
inline constexpr const char* kBadPrice = " Некорректная цена!     ";
inline constexpr const char* kBadMarkedKind =
    " Некорректное значение реквизита 'Признак предмета расчета'.     \r\n\r\nДопустимые значения для "
    "маркированного товара:     \r\n 'ТОВАР' , 'ПОДАКЦИЗНЫЙ ТОВАР'.     ";
inline constexpr const char* kBadPackCount = " Некорректное значение в поле 'Количество в упаковке'.     ";
inline constexpr const char* kAskPackCount =
    " Для маркированного товара с установленным признаком     \r\n 'Разрешена продажа дробного количества' "
    "можно "
    "указать     \r\n количество единиц в упаковке.     \r\n (поле 'Кол-во в упаковке') \r\n\r\n кн. ОК - "
    "понял, "
    "оставить как есть\r\n кн. ОТМЕНА - понял, хочу указать количество в упаковке ";
inline constexpr const char* kAskSave = "Сохранить данные?       ";
inline constexpr const char* kAskOutsideFilter =
    "Вводимая информация не будет отображена в списке,     \n\rт.к. наименование не соответствует условию "
    "отбора.\n\r\n\rВсё равно продолжить?";
inline constexpr const char* kInsertFailed = " Сбой сервера БД при записи данных.     ";
inline constexpr const char* kUpdateFailed = " Сбой сервера БД при обновлении данных.     ";
inline constexpr const char* kClearBarcodesFailed = "Ошибка сервера при обработке данных.     ";
inline constexpr const char* kBarcodesFailed = "Ошибка сервера при обработке штрихкодов";
inline constexpr const char* kDeleteGoodFailed = "Ошибка сервера при удалении записи!!!   ";
// Ours: the column holds 80 characters of code page 1251, and a longer or foreign name must be
// refused in words rather than by the server.
inline constexpr const char* kNameTooLong = " Наименование длиннее 80 символов.     ";
inline constexpr const char* kNameBadCharacters =
    " Наименование содержит символы, которые нельзя сохранить.     ";
inline constexpr const char* kBarcodeTooLong = " Штрих-код длиннее 32 символов:     ";
} // namespace text

// " Недопустимое …": a good code is a whole number from 1 to 2 147 483 647, digits only.
std::optional<int> ParseGoodId(const QString& text);
// The price as stored, with exactly two decimals ("12,5" → "12.50"); empty optional for a text
// that is not a non-negative number of at most two decimals fitting the column.
std::optional<QString> ParsePrice(const QString& text);
// A barcode cell without blanks, line feeds and carriage returns.
QString CleanBarcodeCell(const QString& cell);
// Whether a cell counts as no barcode: nothing left once the leading zeros are removed.
bool IsBlankBarcode(const QString& cell);
// A pack count: 1 to 6 digits.
std::optional<int> ParsePackCount(const QString& text);
// The pack-count field is shown for a marked piece good that may be sold in fractions.
bool PackCountVisible(std::optional<int> unit, std::optional<int> markType, bool fractional);
// The weight flag read from GOOD_W.
bool IsFractionalFlag(const QString& stored);
// The three-digit stored country code; empty optional (NULL) for an empty one.
std::optional<QString> StoredCountryCode(const QString& code);
// The country field's text: "(643) РОССИЯ" for a three-character non-zero code with a name.
QString CountryFieldText(const QString& code, const QString& name);
// Whether a name is shown under the catalogue's filter text (empty shows everything).
bool NameMatchesFilter(const QString& name, const QString& filterText);

// The editor's fields as the user left them. Choices are empty optionals when nothing is chosen.
struct GoodForm {
    QString idText;
    QString name;
    std::optional<int> kind; // payment kind number 1..4
    std::optional<int> unit; // unit number
    QString unitText;
    QString price;
    bool fractional = false;
    std::optional<int> vat;
    std::optional<int> markType;
    QString packCount;
    int parentGroup = 0;
    QString countryCode;
    std::vector<QString> barcodes; // cells as they stand
};

struct GoodCheck {
    enum Kind { Passed, Refused, AskPackCount } kind = Passed;
    QString message;
    int barcodeRow = -1; // the row to move to, for a barcode already taken
};

using BarcodeOwnerLookup = std::function<std::optional<db::BarcodeOwner>(const QString& code, int exceptId)>;

// Checks 1 to 6 of "ОК" in order, with the name's limits after them; the first that fails decides.
GoodCheck CheckGoodForm(const GoodForm& form, const BarcodeOwnerLookup& owners);

// The values stored for a form that passed its checks.
db::GoodFields StoredGood(const GoodForm& form);
// The barcodes stored: cleaned cells that are not blank, in their order.
std::vector<QString> StoredBarcodes(const GoodForm& form);

// "Удалить позицию  \n\r\"name\" ?        "
QString DeleteGoodQuestion(const QString& name);

// Weight-barcode prefixes typed as "21;22 23,24": blanks and commas separate like ";", empty parts
// are dropped, a part that is not a number counts as 0.
std::vector<int> ParseWeightPrefixes(const QString& text);
QString WeightPrefixesText(const std::vector<int>& prefixes);

// Group windows.
namespace text {
inline constexpr const char* kGroupNoNewName = "Не задано название новой группы   ";
inline constexpr const char* kGroupNoName = "Не задано название группы   ";
inline constexpr const char* kGroupNameTooLong = "Название группы длиннее 80 символов   ";
inline constexpr const char* kGroupCreateFailed = "Сбой сервера при создании новой группы   ";
inline constexpr const char* kGroupUpdateFailed = "Сбой сервера при обновлении данных    ";
inline constexpr const char* kGroupIdFailed = "Ошибка сервера при выполнении процедуры";
inline constexpr const char* kGroupDeleteFailed = "Сбой сервера при удалении позиции";
inline constexpr const char* kGroupSelf = "Группа не может быть родительской для самой себя.     ";
inline constexpr const char* kGroupSelfByDoubleClick = "Группа не может родительской для самой себя.     ";
inline constexpr const char* kMoveGoodFailed = "Ошибка базы данных при выполнении действия    ";
inline constexpr const char* kMoveGroupFailed = "Ошибка БД при перемещении группы     ";
inline constexpr const char* kGroupWideFailed = "При выполнении операции произошел сбой сервера БД.      ";
inline constexpr const char* kGroupWideDone = "Операция успешно выполнена!     ";
inline constexpr const char* kPrefixClearFailed = "Ошибка сервера       ";
inline constexpr const char* kPrefixWriteFailed = "Ошибка сервера при записи данных     ";
} // namespace text

QString DeleteGroupQuestion(const QString& name);
QString GroupNotEmptyText(const QString& name);
QString GroupInsideText(const QString& chosen, const QString& group);
QString GroupWideExplanation(const QString& group);

// The chosen values of the group-wide change as the question lists them.
struct GroupWideChoice {
    QString kindText, markTypeText, vatText, unitText; // empty when not chosen
};
QString GroupWideQuestion(const QString& group, const GroupWideChoice& choice);

} // namespace orkal::admin
