#pragma once

#include "db/GoodsCatalogue.h"
#include "sale/CurrentGood.h"
#include "sale/MarkedGoodEntry.h"
#include "sale/ReceiptModel.h"
#include "sale/SalesScreenState.h"
#include "shared/Money.h"

#include <QString>
#include <functional>
#include <optional>

namespace orkal::sale {

enum class GoodsChoiceMode { Barcode, Weight };

// A page of the goods a barcode found: `count` records from `skip`.
using GoodsPages = std::function<std::vector<db::CatalogueRecord>(int skip, int count)>;
// Whether the list may close with the record: the admission rules (and a marked good's code)
// are applied before it does.
using GoodsChoiceCheck = std::function<bool(const db::CatalogueRecord&)>;

// What the adding paths ask of the screen: boxes and small dialogs.
class AddingScreen {
public:
    virtual ~AddingScreen() = default;
    virtual void ShowError(const QString& text) = 0;
    virtual void ShowWarning(const QString& text) = 0;
    // The several-goods list; the chosen record once the check let it go, nothing when closed.
    virtual std::optional<db::CatalogueRecord> ChooseGood(GoodsChoiceMode mode, const GoodsPages& pages,
                                                          const GoodsChoiceCheck& check) = 0;
    // The VAT rate 1..12 for a free price; 0 when cancelled.
    virtual int AskVatRate() = 0;
    // The prescription data of a medicine; nothing when cancelled.
    virtual std::optional<QString> AskRecipe() = 0;
    // A short code that is no good: a cashier's card? True when a cashier took over with it.
    virtual bool TryCashierCard(const QString& code) = 0;
    // The status line shows the permissive mode again once a position is written.
    virtual void RestoreMarkingStatus() = 0;
};

// What an adding command did with the entry line.
struct AddOutcome {
    bool added = false;
    bool keepEntry = false; // a wrong entry stays for the cashier to correct
};

// The four ways a good enters the open receipt: by code, by barcode (with weight barcodes and
// cashiers' cards), by a good picked in the name search, and at a free price.
class GoodsAdding {
public:
    static constexpr const char* kCodeNotWhole = "Код товара должен быть ЦЕЛЫМ ЧИСЛОМ !!!      ";
    static constexpr const char* kSeveralById = " При выполнении запроса произошел сбой:    \r\n по "
                                                "уникальному коду (ID) найдено несколько записей.    "
                                                "\r\n\r\n Возможно, нарушена целостность базы данных или     "
                                                "\r\n некорректная работа СУБД FireBird.     ";
    static constexpr const char* kWeightNotFound = " По 'весовому' штрихкоду ничего не найдено.     ";
    static constexpr const char* kBadPartialSale =
        " В работе программы произошел сбой:     \r\n некорректное значение реквизита     \r\n"
        "  'дробное количество маркированного товара'     \r\n\r\n Перезапустите программу и продолжите "
        "работу.     ";
    static constexpr const char* kUnknownMarkType =
        " В работе программы произошла ошибка:     \r\n 'неизвестный тип маркировки'.     \r\n\r\n"
        " Перезапустите программу и продолжите работу.     \r\n\r\n"
        " Сообщите о возникшей проблеме разработчику программы.     ";
    static constexpr const char* kMarkedUnitNotSold =
        " У маркированного товара указана единица измерения,     \r\n"
        " в которой он не может быть продан.     \r\n\r\n Товар не может быть добавлен в чек.     ";
    // A position of 0.00 would vanish from the fiscal receipt, the books and the stock.
    static constexpr const char* kNoPrice = " У товара не указана цена (0.00).     \r\n\r\n"
                                            " Укажите цену в карточке товара     \r\n"
                                            " или продайте его по свободной цене.     ";
    static constexpr const char* kDatabaseFailure = " Ошибка при обращении к базе данных:     \r\n";
    static constexpr const char* kNoGtin = "xxxxxxxxxxxxxx";

    GoodsAdding(ReceiptModel& receipt, const SalesScreenState& state, db::GoodsCatalogue& catalogue,
                AddingScreen& screen, MarkedGoodEntry& marked);

    // "КОД": the entry line holds the good's code.
    AddOutcome AddByCode(const QString& entry);
    // "ШК" with the entry line, or a scan with the Latin scanner buffer.
    AddOutcome AddByBarcode(const QString& source);
    // "Своб. цена": the entry line holds the price.
    AddOutcome AddFreePrice(const QString& entry);
    // The good picked in the name search window.
    bool AddChosenGood(const db::CatalogueRecord& good);

    // The one-price rule for units of a marked good: the error text when the good is already in
    // the receipt at another price, nothing when the unit may go in.
    std::optional<QString> OnePriceRefusal(const QString& goodId, const QString& price) const;

    const CurrentGood& Current() const { return m_current; }

    // Names in messages: longer than 50 characters → the first 47 and "...".
    static QString ShortName(const QString& name);

private:
    enum class UnitMessage { Code, Barcode, Name, List };
    QString UnitMessageText(UnitMessage kind, const db::CatalogueRecord& good, const QString& code) const;
    // The payment-method sign's rules: false with the box shown when the good may not go in.
    bool Admit(const db::CatalogueRecord& good, UnitMessage kind, const QString& code);
    // Admission steps after the found good passed its sign: a marked good's code, the recipe,
    // then the position.
    // A prescription drug's recipe requisite; true for any other good. False when given up.
    bool AskRecipe();
    bool Complete(const db::CatalogueRecord& good, bool askMarkCode);
    bool AskMarkCode(const db::CatalogueRecord& good);
    bool WritePosition(const db::CatalogueRecord& good);
    bool AddByWeightBarcode(const QString& source);
    bool WriteWeight(const db::CatalogueRecord& good, shared::Units weight);
    void ResetCurrent();
    void Finish();
    template <class Path> bool Guarded(Path&& path);

    ReceiptModel& m_receipt;
    const SalesScreenState& m_state;
    db::GoodsCatalogue& m_catalogue;
    AddingScreen& m_screen;
    MarkedGoodEntry& m_marked;
    CurrentGood m_current;
};

} // namespace orkal::sale
