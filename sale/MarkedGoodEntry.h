#pragma once

#include "db/GoodsCatalogue.h"
#include "sale/CurrentGood.h"

#include <QString>
#include <functional>

namespace orkal::sale {

// Where a marked good leaves the adding paths for its marking code: the scan dialogs, parts of
// packs, the online and the register checks. True when the unit is taken: the current good then
// carries what the position writer needs (entered amount, part of a pack, unit price) and the
// unit is in the receipt's marked units once the position is written.
class MarkedGoodEntry {
public:
    virtual ~MarkedGoodEntry() = default;
    // The code, name and several-goods paths: ask for the DataMatrix of the found good. `gtin` is
    // the good's only barcode, or "xxxxxxxxxxxxxx" when it has none or several.
    virtual bool RequestMarkCode(const db::CatalogueRecord& good, const QString& gtin,
                                 CurrentGood& current) = 0;
    // The barcode path: the scanned source itself may be the marking code of the found good.
    virtual bool TakeScannedCode(const db::CatalogueRecord& good, const QString& source,
                                 CurrentGood& current) = 0;
    // The position of a taken unit is written (at `row`): the unit joins the receipt's marked units.
    virtual void UnitWritten(const db::CatalogueRecord& good, const CurrentGood& current, int row) {
        (void)good, (void)current, (void)row;
    }
};

// Until marking codes can be entered on this workstation, a marked good is refused with this text.
class NoMarkedGoodEntry final : public MarkedGoodEntry {
public:
    static constexpr const char* kRefusal =
        " Товар подлежит маркировке.     \r\n"
        " Ввод кодов маркировки на этом рабочем месте недоступен:     \r\n"
        " товар не может быть добавлен в чек.     ";
    explicit NoMarkedGoodEntry(std::function<void(const QString&)> error) : m_error(std::move(error)) {}
    bool RequestMarkCode(const db::CatalogueRecord&, const QString&, CurrentGood&) override {
        return Refuse();
    }
    bool TakeScannedCode(const db::CatalogueRecord&, const QString&, CurrentGood&) override {
        return Refuse();
    }

private:
    bool Refuse() {
        if (m_error)
            m_error(kRefusal);
        return false;
    }
    std::function<void(const QString&)> m_error;
};

} // namespace orkal::sale
