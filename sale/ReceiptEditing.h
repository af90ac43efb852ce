#pragma once

#include "sale/ReceiptModel.h"

#include <QString>
#include <optional>

namespace orkal::sale {

// What the entry dialogs do after Enter.
enum class EntryOutcome {
    Stay,                // a warning was shown; the dialog waits for another value
    Close,               // the dialog closes (any change is already recalculated)
    CloseAndRecalculate, // the dialog closes, then the receipt is recalculated
};

enum class DiscountMode { Receipt = 1, Position = 2 };
enum class DiscountKind { Percent = 1, Sum = 2 };

// The rules of changing quantities, prices and discounts of the open receipt.
class ReceiptEditing {
public:
    static constexpr const char* kBadDisplayCaption = "Ошибка ввода";
    static constexpr const char* kBadDisplay = "Недопустимый формат набранных данных  ";
    static constexpr const char* kFractionalPiecesCaption = "Ошибка набора";
    static constexpr const char* kFractionalPieces =
        "Для штучного товара не допускается   \n\rуказывать дробное количество";
    static constexpr const char* kUnknownSign = " При работе программы произошла ошибка:     \r\n   "
                                                "''неизвестный признак способа расчета''.     \r\n\r\n"
                                                " Перезапустите программу и продолжите работу.     \r\n\r\n "
                                                "Сообщите о проблеме разработчику программы.    ";
    static constexpr const char* kMarkedMismatch =
        "При обработке количества маркированного товара в чеке    \r\n произошел сбой в работе приложения. "
        "\r\n\r\n"
        "Перезапустите программу. \r\n\r\n При повторении ошибки обратитесь к разработчику. ";
    static constexpr const char* kBadDiscountCaption = "Ошибка";
    static constexpr const char* kBadDiscount = "Недопустимый формат вводимых данных.     \n\rВведите "
                                                "корректные данные\n\rСообщите о проблеме разработчику.";
    static constexpr const char* kTooBigDiscount = "Недопустимый размер скидки    ";
    static constexpr const char* kTooBigPositionSum = "Недопустимый размер скидки   ";
    static constexpr const char* kReceiptDiscountSetCaption = "Операция не доступна";
    static constexpr const char* kReceiptDiscountSet =
        "Невозможно задать скидку на позицию,    \n\rт.к. задана скидка на весь чек.";

    explicit ReceiptEditing(ReceiptModel& model) : m_model(model) {}

    // ChangeQuantity before its dialog: false when nothing is to be asked (not possible, an error
    // shown, or a marked good handed to its own quantity dialog).
    bool StartChangeQuantity(bool entryLineEmpty);
    EntryOutcome EnterQuantity(const QString& display);

    // ChangePrice before its dialog.
    bool StartChangePrice(bool entryLineEmpty) const;
    EntryOutcome EnterPrice(const QString& display);

    // DiscountOnPosition and DiscountOnReceipt before the dialog.
    bool StartPositionDiscount() const;
    bool StartReceiptDiscount() const;
    // maxDiscount is the "[MaxDiscount]" text of the options file; 0, empty or unreadable: no limit.
    EntryOutcome EnterDiscount(DiscountMode mode, DiscountKind kind, const QString& text,
                               const QString& maxDiscount);

    // The mark type as the quantity change sees it: 0 for the prepayment signs; -1 for an unknown sign.
    int EffectiveMarkType(int row) const;

private:
    struct Entry {
        shared::Units value;
        int row;
    };
    // The typed number and the row it applies to; nothing, with the dialog's outcome set, when the
    // entry ends before touching the receipt.
    std::optional<Entry> ReadEntry(const QString& display, EntryOutcome& outcome) const;
    bool MarkedUnitsAgree(int row) const;
    void DropSumDiscounts(int row);
    void ClearPositionDiscounts();
    void Warn(const char* caption, const char* text) const;

    ReceiptModel& m_model;
};

} // namespace orkal::sale
