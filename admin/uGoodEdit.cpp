/*
 * Dialog that edits one good and its list of barcodes, in Add, Copy or Change mode. The
 * constructor builds the widgets, fills the pick lists, clears every list's selection, copies a
 * source row in with Fill, and only then connects the checkbox and lists that drive
 * UpdateWeightTexts and UpdatePackCount. Parent group and country live in m_parent and
 * m_countryCode, apart from their read-only text boxes, and change only through the chooser
 * dialogs or the clear buttons. Save cleans the barcode cells, gathers all fields into a GoodForm,
 * runs CheckGoodForm with a barcode-owner lookup, asks for confirmation, writes through SaveGood
 * and records the id and filter match for the caller.
 */
#include "admin/uGoodEdit.h"

#include "admin/GoodPickLists.h"
#include "admin/uCountries.h"
#include "admin/uGroupSelect.h"
#include "db/CodeTables.h"
#include "marking/MarkTypes.h"
#include "platform/DialogButtons.h"
#include "platform/MessageBoxes.h"
#include "platform/firebird/DbError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orkal::admin {

namespace {

// Shown for every failed database read in this dialog; the dialog stays usable after it.
constexpr const char* kReadFailed = "Нет соединения с БД";

// Gives the number stored under kNumberRole for the selected entry; with no selection (index -1,
// as the constructor sets) it gives nullopt instead of 0, so the checks can tell an unset list
// from a real choice.
std::optional<int> ChosenNumber(const QComboBox* list) {
    if (list->currentIndex() < 0)
        return std::nullopt;
    return list->currentData(kNumberRole).toInt();
}

// Tool buttons get an object name as well as text, like every other widget built here.
QToolButton* Tool(QWidget* parent, const char* name, const char* text) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    return b;
}

} // namespace

TfmGoodEdit::TfmGoodEdit(const Context& context, Mode mode, const std::optional<db::GoodListRow>& source,
                         int parentGroup, const QString& parentName, QWidget* parent)
    : QDialog(parent), m_context(context), m_mode(mode), m_parent(parentGroup) {
    setObjectName("fmGoodEdit");
    setWindowTitle(mode == Mode::Change ? "Редактировать номенклатуру" : "Добавить номенклатуру");

    lblGoodID = new QLabel("Код (ID)", this);
    lblGoodID->setObjectName("lblGoodID");
    lblGoodID->installEventFilter(this);
    edGoodID = new QLineEdit(this);
    edGoodID->setObjectName("edGoodID");
    // Starts disabled; eventFilter enables it and moves focus there when its label is
    // double-clicked.
    edGoodID->setEnabled(false);
    // Accepts up to ten digits, empty included.
    edGoodID->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,10}"), edGoodID));
    edParentGroup = new QLineEdit(parentName, this);
    edParentGroup->setObjectName("edParentGroup");
    edParentGroup->setReadOnly(true);
    btnParentGroup = Tool(this, "btnParentGroup", "...");
    btnParentGroupClear = Tool(this, "btnParentGroupClear", "X");
    edGoodName = new QLineEdit(this);
    edGoodName->setObjectName("edGoodName");
    cmbGoodType = new QComboBox(this);
    cmbGoodType->setObjectName("cmbGoodType");
    edCountry = new QLineEdit(this);
    edCountry->setObjectName("edCountry");
    edCountry->setReadOnly(true);
    btnCountry = Tool(this, "btnCountry", "...");
    btnCountryClear = Tool(this, "btnCountryClear", "X");
    edGoodPrice = new QLineEdit(this);
    edGoodPrice->setObjectName("edGoodPrice");
    // Digits with either a dot or a comma pass; the text reaches GoodForm unparsed.
    edGoodPrice->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.,]*"), edGoodPrice));
    cmbEdIzm = new QComboBox(this);
    cmbEdIzm->setObjectName("cmbEdIzm");
    chW = new QCheckBox("разрешена продажа дробного количества", this);
    chW->setObjectName("chW");
    cmbNalog = new QComboBox(this);
    cmbNalog->setObjectName("cmbNalog");
    cmbMarkingType = new QComboBox(this);
    cmbMarkingType->setObjectName("cmbMarkingType");
    lblPackCount = new QLabel("Кол-во в упаковке", this);
    edPackCount = new QLineEdit(this);
    edPackCount->setObjectName("edPackCount");
    // At most six digits, so below 1000000, the same bound Fill uses when copying a stored count.
    edPackCount->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,6}"), edPackCount));

    gbBarcodes = new QGroupBox(this);
    gbBarcodes->setObjectName("gbBarcodes");
    // Two columns: the editable barcode and a coefficient that AddBarcode fixes at a read-only 1.
    sgBarcodeGrid = new QTableWidget(0, 2, gbBarcodes);
    sgBarcodeGrid->setObjectName("sgBarcodeGrid");
    sgBarcodeGrid->verticalHeader()->hide();
    sgBarcodeGrid->horizontalHeader()->setStretchLastSection(true);
    sgBarcodeGrid->setColumnWidth(0, 220);
    // The filter catches Insert to add a row and focus leaving the grid to clean its cells.
    sgBarcodeGrid->installEventFilter(this);
    btnAddBarcode = Tool(gbBarcodes, "btnAddBarcode", "+");
    btnDelBarcode = Tool(gbBarcodes, "btnDelBarcode", "−");
    auto* barcodeButtons = new QVBoxLayout;
    barcodeButtons->addWidget(btnAddBarcode);
    barcodeButtons->addWidget(btnDelBarcode);
    barcodeButtons->addStretch();
    auto* barcodeRow = new QHBoxLayout(gbBarcodes);
    barcodeRow->addWidget(sgBarcodeGrid, 1);
    barcodeRow->addLayout(barcodeButtons);

    btnOk = platform::NamedButton(this, "ОК", "btnOk", true);
    btnCancel = platform::NamedButton(this, "ОТМЕНА", "btnCancel");

    auto* grid = new QGridLayout;
    int r = 0;
    // Puts one label and field on row r with optional buttons in columns 2 and 3, then advances r;
    // the checkbox below takes a row of its own in the field column only.
    const auto row = [&](QWidget* label, QWidget* field, QWidget* b1 = nullptr, QWidget* b2 = nullptr) {
        grid->addWidget(label, r, 0);
        grid->addWidget(field, r, 1);
        if (b1)
            grid->addWidget(b1, r, 2);
        if (b2)
            grid->addWidget(b2, r, 3);
        ++r;
    };
    row(lblGoodID, edGoodID);
    row(new QLabel("Родительская группа", this), edParentGroup, btnParentGroup, btnParentGroupClear);
    row(new QLabel("Наименование товара/услуги", this), edGoodName);
    row(new QLabel("Признак (тип)", this), cmbGoodType);
    row(new QLabel("Страна происхождения", this), edCountry, btnCountry, btnCountryClear);
    row(new QLabel("Розничная цена", this), edGoodPrice);
    row(new QLabel("Ед.изм.", this), cmbEdIzm);
    grid->addWidget(chW, r++, 1);
    row(new QLabel("Налог (НДС)", this), cmbNalog);
    row(new QLabel("Маркировка", this), cmbMarkingType);
    row(lblPackCount, edPackCount);
    grid->setColumnStretch(1, 1);
    auto* col = new QVBoxLayout(this);
    col->addLayout(grid);
    col->addWidget(gbBarcodes, 1);
    col->addLayout(platform::ButtonRow({}, {btnOk, btnCancel}));
    resize(620, 640);

    FillKindList(cmbGoodType);
    FillVatList(cmbNalog);
    // Kind and VAT lists need no database; units and mark types read it, and a read error only
    // shows a message, so those lists may stay empty while the dialog still opens.
    try {
        FillUnitList(cmbEdIzm, *m_context.main);
        FillMarkTypeList(cmbMarkingType, *m_context.main);
        // Add and Copy both get a fresh id; Change leaves the field for Fill to write the source
        // id.
        if (mode != Mode::Change)
            edGoodID->setText(QString::number(db::NextGoodId(*m_context.main)));
    } catch (const platform::DbError&) {
        platform::ShowError(kReadFailed);
    }
    // Nothing is selected at first, so a list the source does not set reads as nullopt in Form
    // rather than as its first entry.
    for (QComboBox* list : {cmbGoodType, cmbEdIzm, cmbNalog, cmbMarkingType})
        list->setCurrentIndex(-1);
    // Copy fills the fields but neither the id nor the barcodes; Change fills all of them.
    if (source)
        Fill(*source, mode == Mode::Change);
    // The grid keeps at least one row, which DeleteBarcode preserves by clearing the last row
    // instead of removing it.
    if (sgBarcodeGrid->rowCount() == 0)
        AddBarcode();
    // The signals are connected only further down, so filling the widgets fired no handler; these
    // two calls bring texts and pack-count visibility in line with the filled state.
    UpdateWeightTexts();
    UpdatePackCount();

    // The keyboard goes through the fields a person fills; read-only fields and the small buttons
    // beside them are for the mouse.
    for (QWidget* w :
         std::initializer_list<QWidget*>{edParentGroup, edCountry, btnParentGroup, btnParentGroupClear,
                                         btnCountry, btnCountryClear, btnAddBarcode, btnDelBarcode})
        w->setFocusPolicy(Qt::ClickFocus);
    // Consecutive pairs are linked, so Tab runs through these widgets in this order and skips the
    // mouse-only ones.
    QWidget* order[] = {edGoodID, edGoodName,     cmbGoodType, edGoodPrice,   cmbEdIzm, chW,
                        cmbNalog, cmbMarkingType, edPackCount, sgBarcodeGrid, btnOk,    btnCancel};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    edGoodName->setFocus();

    connect(chW, &QCheckBox::toggled, this, [this] {
        UpdateWeightTexts();
        UpdatePackCount();
    });
    connect(cmbEdIzm, &QComboBox::currentIndexChanged, this, &TfmGoodEdit::UpdatePackCount);
    connect(cmbMarkingType, &QComboBox::currentIndexChanged, this, &TfmGoodEdit::UpdatePackCount);
    connect(btnAddBarcode, &QToolButton::clicked, this, &TfmGoodEdit::AddBarcode);
    connect(btnDelBarcode, &QToolButton::clicked, this, &TfmGoodEdit::DeleteBarcode);
    connect(btnParentGroup, &QToolButton::clicked, this, &TfmGoodEdit::ChooseParentGroup);
    connect(btnParentGroupClear, &QToolButton::clicked, this, [this] {
        // 0 is the value the catalogue uses for the root, so clearing puts the good at top level.
        m_parent = 0;
        edParentGroup->clear();
    });
    connect(btnCountry, &QToolButton::clicked, this, &TfmGoodEdit::ChooseCountry);
    connect(btnCountryClear, &QToolButton::clicked, this, [this] {
        m_countryCode.clear();
        edCountry->clear();
    });
    connect(btnOk, &QPushButton::clicked, this, &TfmGoodEdit::Save);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmGoodEdit::Fill(const db::GoodListRow& g, bool withBarcodes) {
    // Only Change shows the source's id; Copy keeps the new id set in the constructor.
    if (withBarcodes)
        edGoodID->setText(QString::number(g.id));
    edGoodName->setText(g.name);
    edGoodPrice->setText(g.price);
    // A valid unit that the list lacks is appended with its stored number and text, so the good
    // still shows and saves its own unit.
    if (db::IsValidUnit(g.unit)) {
        int index = FindNumber(cmbEdIzm, g.unit);
        if (index < 0) {
            cmbEdIzm->addItem(g.unitText);
            index = cmbEdIzm->count() - 1;
            cmbEdIzm->setItemData(index, g.unit, kNumberRole);
            cmbEdIzm->setItemData(index, g.unitText, kStoredRole);
        }
        cmbEdIzm->setCurrentIndex(index);
    }
    // Every matching entry is selected in turn, so with duplicate stored kinds the last one wins;
    // no match leaves the list at -1.
    for (int i = 0; i < cmbGoodType->count(); ++i)
        if (cmbGoodType->itemData(i, kStoredRole).toString() == g.kind)
            cmbGoodType->setCurrentIndex(i);
    chW->setChecked(IsFractionalFlag(g.weightFlag));
    // The stored VAT is converted to the list's number before the lookup.
    cmbNalog->setCurrentIndex(FindNumber(cmbNalog, db::VatNumberFromStored(g.vat)));
    const QString country = CountryFieldText(g.countryCode, g.countryName);
    edCountry->setText(country);
    // The code is kept only when CountryFieldText gives some text, so a good whose country shows
    // nothing is saved without one.
    m_countryCode = country.isEmpty() ? QString() : g.countryCode;
    int mark = FindNumber(cmbMarkingType, g.markType);
    // A mark type missing from the list is inserted at index 1, after the first entry, carrying
    // its number so Form returns it unchanged.
    if (mark < 0) {
        const auto name = marking::MarkTypeListName(g.markType);
        QString text = QString::fromUtf8(name.data(), qsizetype(name.size()));
        if (text.isEmpty()) // a type no list names still shows what it is
            text = QString("тип маркировки %1").arg(g.markType);
        cmbMarkingType->insertItem(1, text);
        cmbMarkingType->setItemData(1, g.markType, kNumberRole);
        mark = 1;
    }
    cmbMarkingType->setCurrentIndex(mark);
    // Only counts 1 to 999999 are copied, the range the six-digit validator holds; any other count
    // leaves the field empty.
    if (g.packCount > 0 && g.packCount < 1000000)
        edPackCount->setText(QString::number(g.packCount));
    if (!withBarcodes)
        return;
    try {
        // Each stored barcode gets a new row at the end; a read error stops there but keeps rows
        // already added.
        for (const QString& code : db::ReadGoodBarcodes(*m_context.main, g.id)) {
            AddBarcode();
            sgBarcodeGrid->item(sgBarcodeGrid->rowCount() - 1, 0)->setText(code);
        }
    } catch (const platform::DbError&) {
        platform::ShowError(kReadFailed);
    }
}

void TfmGoodEdit::UpdateWeightTexts() {
    // Only captions and tooltips follow the fractional flag; the barcodes already entered stay as
    // they are.
    const bool weighed = chW->isChecked();
    gbBarcodes->setTitle(weighed ? "ШК EAN-8, EAN-13/Коды весового товара" : "Штрихкоды (EAN-8, EAN-13)");
    sgBarcodeGrid->setHorizontalHeaderLabels({weighed ? "ШК/Код вес.товара" : "Штрихкоды", "Коэффициент"});
    btnAddBarcode->setToolTip(weighed ? "Добавить 'ШК/код весового товара'" : "Добавить штрихкод");
    btnDelBarcode->setToolTip(weighed ? "Удалить 'ШК/код весового товара'" : "Удалить штрихкод");
}

void TfmGoodEdit::UpdatePackCount() {
    // Hiding the field does not clear it, so a hidden pack count still reaches Form and the
    // checks.
    const bool visible =
        PackCountVisible(ChosenNumber(cmbEdIzm), ChosenNumber(cmbMarkingType), chW->isChecked());
    lblPackCount->setVisible(visible);
    edPackCount->setVisible(visible);
}

// Appends a row with an empty barcode item and a coefficient item of 1, then moves the cursor
// there; both items always exist, so later code can read item(row, 0) on these rows.
void TfmGoodEdit::AddBarcode() {
    const int row = sgBarcodeGrid->rowCount();
    sgBarcodeGrid->insertRow(row);
    sgBarcodeGrid->setItem(row, 0, new QTableWidgetItem);
    auto* coeff = new QTableWidgetItem("1");
    coeff->setFlags(coeff->flags() & ~Qt::ItemIsEditable);
    sgBarcodeGrid->setItem(row, 1, coeff);
    sgBarcodeGrid->setCurrentCell(row, 0);
}

void TfmGoodEdit::DeleteBarcode() {
    // With one row left its text is cleared instead, so the grid never goes empty; with no current
    // row the last row is removed.
    if (sgBarcodeGrid->rowCount() <= 1) {
        if (sgBarcodeGrid->rowCount() == 1)
            sgBarcodeGrid->item(0, 0)->setText({});
        return;
    }
    const int row = sgBarcodeGrid->currentRow();
    sgBarcodeGrid->removeRow(row < 0 ? sgBarcodeGrid->rowCount() - 1 : row);
}

// Writes back only cells whose cleaned text differs from what is shown.
void TfmGoodEdit::CleanBarcodeCells() {
    for (int row = 0; row < sgBarcodeGrid->rowCount(); ++row)
        if (QTableWidgetItem* cell = sgBarcodeGrid->item(row, 0))
            if (const QString clean = CleanBarcodeCell(cell->text()); clean != cell->text())
                cell->setText(clean);
}

bool TfmGoodEdit::eventFilter(QObject* watched, QEvent* event) {
    // This case falls through to the base filter, so the label still receives the double-click.
    if (watched == lblGoodID && event->type() == QEvent::MouseButtonDblClick) {
        edGoodID->setEnabled(true);
        edGoodID->setFocus();
    } else if (watched == sgBarcodeGrid && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Insert) {
        // Insert on the grid is consumed here, so it adds a barcode row and goes no further.
        AddBarcode();
        return true;
    } else if (watched == sgBarcodeGrid && event->type() == QEvent::FocusOut) {
        // Focus leaving the grid is not consumed; cleaning happens and the event continues.
        CleanBarcodeCells();
    }
    return QDialog::eventFilter(watched, event);
}

void TfmGoodEdit::ChooseParentGroup() {
    // The chooser reads the second connection set and starts at the current group; cancelling
    // keeps both id and text.
    TfmGroupSelect chooser(*m_context.set2, m_parent, 0, {}, this);
    if (platform::RunModal(chooser) != QDialog::Accepted)
        return;
    m_parent = chooser.ChosenId();
    edParentGroup->setText(chooser.ChosenName());
}

void TfmGoodEdit::ChooseCountry() {
    // Only a chosen country replaces the code and text; cancelling changes nothing.
    if (const auto chosen = ChooseCountryForGood(m_context.countries, this)) {
        m_countryCode = chosen->code;
        edCountry->setText(chosen->text);
    }
}

// Collects raw widget state: texts untrimmed, list choices as optional numbers, and one barcode
// entry per grid row, with an empty string for a missing item, so entry indexes match the grid
// rows that check.barcodeRow points back to.
GoodForm TfmGoodEdit::Form() const {
    GoodForm f;
    f.idText = edGoodID->text();
    f.name = edGoodName->text();
    f.kind = ChosenNumber(cmbGoodType);
    f.unit = ChosenNumber(cmbEdIzm);
    // The stored text of the unit, including one Fill appended for a unit the list lacked.
    f.unitText = cmbEdIzm->currentIndex() < 0 ? QString() : cmbEdIzm->currentData(kStoredRole).toString();
    f.price = edGoodPrice->text();
    f.fractional = chW->isChecked();
    f.vat = ChosenNumber(cmbNalog);
    f.markType = ChosenNumber(cmbMarkingType);
    f.packCount = edPackCount->text();
    f.parentGroup = m_parent;
    f.countryCode = m_countryCode;
    for (int row = 0; row < sgBarcodeGrid->rowCount(); ++row)
        f.barcodes.push_back(sgBarcodeGrid->item(row, 0) ? sgBarcodeGrid->item(row, 0)->text() : QString());
    return f;
}

void TfmGoodEdit::Save() {
    // Cleaning first makes the form and the grid hold the same barcodes, so a refused row points
    // at what the user sees.
    CleanBarcodeCells();
    GoodForm form = Form();
    // Passes each code and the id to exclude straight to FindBarcodeOwner on the main connection;
    // its database errors surface in the catch below.
    const auto owners = [this](const QString& code, int exceptId) {
        return db::FindBarcodeOwner(*m_context.main, code, exceptId);
    };
    GoodCheck check;
    try {
        check = CheckGoodForm(form, owners);
    } catch (const platform::DbError&) {
        platform::ShowError(kReadFailed);
        return;
    }
    if (check.kind == GoodCheck::Refused) {
        platform::ShowWarning(check.message);
        // A refusal may name a barcode row; the cursor moves there so the user sees which one.
        if (check.barcodeRow >= 0)
            sgBarcodeGrid->setCurrentCell(check.barcodeRow, 0);
        return;
    }
    if (check.kind == GoodCheck::AskPackCount) {
        // The question defaults to Cancel; only an explicit OK goes on.
        const auto answer =
            platform::ShowMessage({platform::MessageKind::Question,
                                   {},
                                   check.message,
                                   platform::MessageButton::Ok | platform::MessageButton::Cancel,
                                   platform::MessageButton::Cancel});
        if (answer != platform::MessageButton::Ok)
            return;
    }
    if (!platform::AskYesNo(text::kAskSave))
        return;
    // A name outside the catalogue's current filter needs a second yes; the answer is kept for
    // MatchesFilter so the list can skip selecting the good.
    const bool matches = NameMatchesFilter(form.name, m_context.filterText);
    if (!matches && !platform::AskYesNo(text::kAskOutsideFilter))
        return;
    // Copy counts as new, the same as Add.
    const bool isNew = m_mode != Mode::Change;
    const db::GoodFields good = StoredGood(form);
    // Each failed step has its own message and leaves the dialog open; only Saved reaches accept.
    switch (db::SaveGood(*m_context.main, good, isNew, StoredBarcodes(form))) {
    case db::GoodWriteResult::Saved:
        break;
    case db::GoodWriteResult::GoodFailed:
        platform::ShowError(isNew ? text::kInsertFailed : text::kUpdateFailed);
        return;
    case db::GoodWriteResult::ClearBarcodesFailed:
        platform::ShowError(text::kClearBarcodesFailed);
        return;
    case db::GoodWriteResult::BarcodesFailed:
        platform::ShowError(text::kBarcodesFailed);
        return;
    }
    // The id comes from the fields just written.
    m_savedId = good.id;
    m_matchesFilter = matches;
    accept();
}

} // namespace orkal::admin
