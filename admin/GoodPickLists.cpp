/*
 * Fills the goods editor's pick lists from the code tables and the database. Each item carries its
 * number under kNumberRole and, where there is one, its stored text under kStoredRole. Every Fill
 * function clears its list first, so filling again never duplicates items. FindNumber then finds
 * the item to select for a good's stored number.
 */
#include "admin/GoodPickLists.h"

#include "db/CatalogueLookups.h"
#include "db/CodeTables.h"
#include "db/GoodsEditorStore.h"
#include "marking/MarkTypes.h"

#include <QComboBox>

namespace orkal::admin {

namespace {

// Item data is set on the last index, count() - 1, so this must run straight after addItem. The
// stored text defaults to an empty string.
void Add(QComboBox* list, const QString& text, int number, const QString& stored = {}) {
    list->addItem(text);
    list->setItemData(list->count() - 1, number, kNumberRole);
    list->setItemData(list->count() - 1, stored, kStoredRole);
}

QString FromView(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

void FillKindList(QComboBox* list) {
    list->clear();
    // Kinds whose editorText starts with the terminating zero, that is empty texts, are left out
    // of the editor's list.
    for (const db::PaymentKind& k : db::PaymentKinds())
        if (*k.editorText)
            Add(list, QString::fromUtf8(k.editorText), k.number, QString::fromUtf8(k.code));
}

void FillVatList(QComboBox* list) {
    list->clear();
    for (const db::VatRate& r : db::VatRates())
        Add(list, QString::fromUtf8(r.listText), r.number);
}

void FillUnitList(QComboBox* list, db::ConnectionSet& main) {
    list->clear();
    for (const db::UnitChoice& u : db::UnitPickList(main))
        Add(list, u.text, u.number, u.text);
}

void FillMarkTypeList(QComboBox* list, db::ConnectionSet& main) {
    list->clear();
    const auto used = db::ReadUsedMarkTypes(main);
    // When the database lists no mark types in use, the full selection is offered as it is.
    // Otherwise "немаркированный товар" with number 0 is put first, followed by the used types.
    if (used.empty()) {
        for (const marking::MarkTypeChoice& c : marking::FullMarkTypeSelection())
            Add(list, FromView(c.name), c.code);
        return;
    }
    Add(list, "немаркированный товар", 0);
    for (const db::MarkTypeRow& r : used)
        Add(list, r.name, r.code);
}

// This is a linear scan, and the first item with the number wins.
int FindNumber(const QComboBox* list, int number) {
    for (int i = 0; i < list->count(); ++i)
        if (list->itemData(i, kNumberRole).toInt() == number)
            return i;
    return -1;
}

} // namespace orkal::admin
