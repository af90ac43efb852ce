/*
 * The program's settings dialog, with six tabs: general settings, permissive mode, its mark types,
 * equipment, units and card mark types. The constructor builds the pages, wires the three list
 * pairs, and reads the stored values into an `OptionsForm` that `Fill` copies into the widgets. A
 * failed read marks the dialog as not loaded, and `Show` then refuses to open it. `Save` reads the
 * widgets back with `Form`, checks them with `CheckOptionsForm`, stores them with
 * `db::SaveSettings`, logs the result and calls `applySaved`. The check buttons run network or
 * scale checks through `platform::RunBesideEventLoop` and then show the result.
 */
#include "admin/uOptions.h"

#include "db/Options.h"
#include "net/OfflineCodeCheck.h"
#include "permissive/SettingsCheck.h"
#include "platform/DialogButtons.h"
#include "platform/EventLog.h"
#include "platform/EventWait.h"
#include "platform/MessageBoxes.h"
#include "platform/SerialPorts.h"
#include "sale/OperationCodes.h"
#include "scales/ScaleLink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orkal::admin {

namespace {

constexpr const char* kReadFailed = "Не удалось прочитать настройки из базы данных.     ";
// Used when the store cannot report its value width or reports one that is not positive.
constexpr int kFallbackValueWidth = 50;

// Each item carries its number as data, and `Choose` and `Chosen` work only through that number.
QComboBox* ChoiceBox(QWidget* parent, const char* name, std::span<const OptionChoice> choices) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    for (const OptionChoice& c : choices)
        box->addItem(QString::fromUtf8(c.caption), c.number);
    return box;
}

void Choose(QComboBox* box, std::optional<int> number) {
    // An empty optional, or a number that is not in the list, leaves the box with no selection.
    box->setCurrentIndex(number ? box->findData(*number) : -1);
}

std::optional<int> Chosen(const QComboBox* box) {
    // No selection gives an empty optional, so an unset value is kept unset on save.
    if (box->currentIndex() < 0)
        return std::nullopt;
    return box->currentData().toInt();
}

QLineEdit* Edit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// A port list: the system's ports, or a name or device path typed by hand.
QComboBox* PortBox(QWidget* parent, const char* name, const QStringList& ports) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    // Typed text is not added to the list, and the validator limits which characters can be typed.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(platform::SortedPortNames(ports));
    box->setValidator(
        new QRegularExpressionValidator(QRegularExpression(platform::PortNameCharacters()), box));
    // No port is preselected. `Fill` sets the port as edit text.
    box->setCurrentIndex(-1);
    return box;
}

// A secret shown as dots, with a button beside it that shows it while it is down.
QToolButton* RevealButton(QWidget* parent, const char* name, QLineEdit* secret) {
    // The secret starts hidden, and the button's toggled state alone decides whether it is shown.
    secret->setEchoMode(QLineEdit::Password);
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText("показать");
    button->setCheckable(true);
    // Pressing the button leaves focus in the secret field.
    button->setFocusPolicy(Qt::NoFocus);
    QObject::connect(button, &QToolButton::toggled, secret, [secret, button](bool shown) {
        secret->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        button->setText(shown ? "скрыть" : "показать");
    });
    return button;
}

QHBoxLayout* Row(std::initializer_list<QWidget*> widgets) {
    auto* row = new QHBoxLayout;
    // Zero margins make the row line up with the other fields in its form.
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets)
        row->addWidget(w);
    return row;
}

// Failures of the scale check as they came, shown once the check is back on the main thread.
class RecordedConnectScreen final : public scales::ConnectScreen {
public:
    // Each call is recorded in order and `Replay` repeats it later, either as an error box or as
    // the result label's text.
    void ShowError(const QString& text) override { m_steps.push_back({true, text}); }
    void SetConnectResult(const QString& text) override { m_steps.push_back({false, text}); }
    void Replay(QLabel* result) const {
        for (const auto& [error, text] : m_steps) {
            if (error)
                platform::ShowError(text);
            else
                result->setText(text);
        }
    }

private:
    std::vector<std::pair<bool, QString>> m_steps;
};

} // namespace

TfmOptions::TfmOptions(OptionsContext context, QWidget* parent)
    : QDialog(parent), m_context(std::move(context)) {
    setObjectName("fmOptions");
    setWindowTitle(kOptionsCaption);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    // The pages are built before `ConnectListPair` runs, because it needs the list widgets that
    // `BuildListPage` creates.
    PageControl1->addTab(BuildCommonPage(), "  Общие  ");
    PageControl1->addTab(BuildPermissivePage(), " РР: настройки ");
    PageControl1->addTab(BuildListPage(permissiveTypes, "MarkTypeRR", "Типы маркировки", "Применять РР"),
                         "РР: группы МТ");
    PageControl1->addTab(BuildEquipmentPage(), "Оборудование");
    PageControl1->addTab(BuildListPage(units, "Unit", "Все по ФФД 1.2", "Использовать в ПО"), "Ед. измер.");
    PageControl1->addTab(
        BuildListPage(cardTypes, "MarkType", "Типы маркировки", "Отображать в карточке товара"),
        "Типы маркировки");

    btnOK = platform::NamedButton(this, "ОК", "btnOK", true);
    btnApply = platform::NamedButton(this, "ПРИМЕНИТЬ", "btnApply");
    btnClose = platform::NamedButton(this, "ЗАКРЫТЬ", "btnClose");
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (Save())
            accept();
    });
    connect(btnApply, &QPushButton::clicked, this, &TfmOptions::Save);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* col = new QVBoxLayout(this);
    col->addWidget(PageControl1);
    col->addLayout(platform::ButtonRow({}, {btnOK, btnApply, btnClose}));

    // Each list page is paired with its source list and with the member vector that holds the
    // chosen entries.
    ConnectListPair(permissiveTypes, PermissiveTypeSource(), m_permissiveTypes);
    ConnectListPair(units, UnitSource(), m_units);
    ConnectListPair(cardTypes, CardTypeSource(), m_cardTypes);
    db::OptionsStore store(*m_context.settings);
    // Every option is read by name through one store on the settings connection.
    const auto stored = [&store](const QString& name) { return store.GetOption(name); };
    try {
        // A failed read is reported rather than shown as empty settings that a save would store.
        const scales::ScaleSettings scale = m_context.scale
                                                ? scales::InitialScaleSettings(*m_context.scale, stored)
                                                : scales::StoredScaleSettings(stored);
        // Filling happens only after every read succeeds, so a failure leaves the widgets as built
        // and unfilled.
        Fill(LoadOptionsForm([&](const char* name) { return stored(name); },
                             db::ReadSettingsLists(*m_context.settings), scale));
    } catch (const platform::DbError&) {
        // `Show` checks this flag and shows an error instead of the window.
        m_loaded = false;
    }
    // The dialog always opens on the first tab.
    PageControl1->setCurrentIndex(0);
    // Every page's name shows without scrolling the tabs.
    setMinimumWidth(780);
}

void TfmOptions::Show(OptionsContext context, QWidget* parent) {
    TfmOptions dialog(std::move(context), parent);
    // The dialog lives only for this call, and a failed read means it is never shown.
    if (!dialog.Loaded()) {
        platform::ShowError(kReadFailed);
        return;
    }
    platform::RunModal(dialog);
}

QWidget* TfmOptions::BuildCommonPage() {
    auto* page = new QWidget;
    cmbTaxSystem = ChoiceBox(page, "cmbTaxSystem", TaxSystemChoices());
    chUSNWithNDS = new QCheckBox("  работа по УСН облагается НДС", page);
    chUSNWithNDS->setObjectName("chUSNWithNDS");
    ComboBox1 = new QComboBox(page);
    ComboBox1->setObjectName("ComboBox1");
    // Each type's number is stored as item data, so `Choose` and `Chosen` treat this box like the
    // others.
    for (int type = sale::kIncome; type <= sale::kExpenseReturn; ++type)
        ComboBox1->addItem(sale::OperationTypeName(type), type);
    cmbPayTypeDefault = ChoiceBox(page, "cmbPayTypeDefault", PayTypeChoices());
    meMaxDisc = Edit(page, "meMaxDisc");
    // At most five characters. Further checks on the value are left to `CheckOptionsForm` on save.
    meMaxDisc->setMaxLength(5);
    meMaxDisc->setMaximumWidth(80);
    edEmail = Edit(page, "edEmail");
    cmbTimeZone = ChoiceBox(page, "cmbTimeZone", TimeZoneChoices());

    auto* form = new QFormLayout(page);
    form->addRow(" СНО по умолчанию", cmbTaxSystem);
    form->addRow(QString(), chUSNWithNDS);
    form->addRow(" Тип операции по умолчанию", ComboBox1);
    form->addRow(" Тип оплаты по умолчанию", cmbPayTypeDefault);
    auto* percent = new QLabel("%", page);
    auto* discountRow = Row({meMaxDisc, percent});
    discountRow->addStretch();
    form->addRow("Максимально допустимый размер скидки", discountRow);
    form->addRow("Наш e-mail :", edEmail);
    form->addRow("Часовая зона", cmbTimeZone);
    return page;
}

QWidget* TfmOptions::BuildPermissivePage() {
    auto* page = new QWidget;
    chAPICheck = new QCheckBox("Разрешительный режим", page);
    chAPICheck->setObjectName("chAPICheck");

    gbOnline = new QGroupBox("  Онлайн-проверка (сервер ГИС МТ)  ", page);
    gbOnline->setObjectName("gbOnline");
    edTokenAPI = Edit(gbOnline, "edTokenAPI");
    btnShowToken = RevealButton(gbOnline, "btnShowToken", edTokenAPI);
    edHost = Edit(gbOnline, "edHost");
    edURLAPI = Edit(gbOnline, "edURLAPI");
    edTimeout = Edit(gbOnline, "edTimeout");
    edTimeout->setMaxLength(5);
    // The pattern allows one to five digits with no leading zero, from 1 to 99999, so 0 cannot be
    // typed.
    edTimeout->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[1-9][0-9]{0,4}"), edTimeout));
    btnCheckAPI = platform::NamedButton(gbOnline, "ПРОВЕРИТЬ", "btnCheckAPI");
    auto* online = new QFormLayout(gbOnline);
    online->addRow("Токен API ", Row({edTokenAPI, btnShowToken}));
    online->addRow("Хост ЧЗ  ", edHost);
    online->addRow("URL API", edURLAPI);
    online->addRow("Тайм-аут, ms", edTimeout);
    online->addRow(QString(), btnCheckAPI);

    chBlockSaleByLimitTime = new QCheckBox("запрет продажи при неполучении ответа от ГИС МТ", page);
    chBlockSaleByLimitTime->setObjectName("chBlockSaleByLimitTime");

    gbOffline = new QGroupBox(" Оффлайн-проверка (Локальный модуль ЧЗ)  ", page);
    gbOffline->setObjectName("gbOffline");
    edLMHost = Edit(gbOffline, "edLMHost");
    edLMLogin = Edit(gbOffline, "edLMLogin");
    edLMPassword = Edit(gbOffline, "edLMPassword");
    btnShowLMPassword = RevealButton(gbOffline, "btnShowLMPassword", edLMPassword);
    btnCheckLM = platform::NamedButton(gbOffline, "ПРОВЕРИТЬ", "btnCheckLM");
    auto* offline = new QFormLayout(gbOffline);
    offline->addRow("Хост ЛМ ЧЗ", edLMHost);
    offline->addRow("Логин", edLMLogin);
    offline->addRow("Пароль", Row({edLMPassword, btnShowLMPassword}));
    offline->addRow(QString(), btnCheckLM);

    auto* col = new QVBoxLayout(page);
    col->addWidget(chAPICheck);
    col->addWidget(gbOnline);
    col->addWidget(chBlockSaleByLimitTime);
    col->addWidget(gbOffline);
    col->addStretch();

    // A change to the API box re-applies the enabled states with the current state of the block
    // box.
    connect(chAPICheck, &QCheckBox::toggled, this,
            [this] { ApplyPermissiveControls(chBlockSaleByLimitTime->isChecked()); });
    // A change to the block box passes its new state straight in.
    connect(chBlockSaleByLimitTime, &QCheckBox::toggled, this,
            [this](bool checked) { ApplyPermissiveControls(checked); });
    connect(btnCheckAPI, &QPushButton::clicked, this, &TfmOptions::CheckApi);
    connect(btnCheckLM, &QPushButton::clicked, this, &TfmOptions::CheckLocalModule);
    // The keys go down the page as the eye reads it.
    setTabOrder(chAPICheck, edTokenAPI);
    setTabOrder(edTokenAPI, edHost);
    setTabOrder(edHost, edURLAPI);
    setTabOrder(edURLAPI, edTimeout);
    setTabOrder(edTimeout, btnCheckAPI);
    setTabOrder(btnCheckAPI, chBlockSaleByLimitTime);
    setTabOrder(chBlockSaleByLimitTime, edLMHost);
    setTabOrder(edLMHost, edLMLogin);
    setTabOrder(edLMLogin, edLMPassword);
    setTabOrder(edLMPassword, btnCheckLM);
    return page;
}

QWidget* TfmOptions::BuildListPage(ListPair& pair, const char* prefix, const QString& sourceCaption,
                                   const QString& chosenCaption) {
    auto* page = new QWidget;
    const QString name = QString::fromLatin1(prefix);
    pair.source = new QListWidget(page);
    // Names follow the prefix: "Unit" gives lbUnits, lbChosenUnits, btnAddUnit and btnRemoveUnit.
    // `GoTo` finds controls by such names.
    pair.source->setObjectName("lb" + name + "s");
    pair.chosen = new QListWidget(page);
    pair.chosen->setObjectName("lbChosen" + name + "s");
    pair.add = new QPushButton("Добавить  >", page);
    pair.add->setObjectName("btnAdd" + name);
    pair.remove = new QPushButton("<  Убрать", page);
    pair.remove->setObjectName("btnRemove" + name);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(pair.add);
    buttons->addWidget(pair.remove);
    buttons->addStretch();
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(sourceCaption, page), 0, 0);
    grid->addWidget(new QLabel(chosenCaption, page), 0, 2);
    grid->addWidget(pair.source, 1, 0);
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(pair.chosen, 1, 2);
    setTabOrder(pair.source, pair.add);
    setTabOrder(pair.add, pair.remove);
    setTabOrder(pair.remove, pair.chosen);
    return page;
}

QWidget* TfmOptions::BuildEquipmentPage() {
    auto* page = new QWidget;
    auto* kkt = new QGroupBox("  Подключение ККТ  ", page);
    ComboBox3 = PortBox(kkt, "ComboBox3", m_context.serialPorts);
    ComboBox4 = new QComboBox(kkt);
    ComboBox4->setObjectName("ComboBox4");
    ComboBox4->addItems(platform::SerialBaudRates());
    chWriteLog = new QCheckBox("вести лог", kkt);
    chWriteLog->setObjectName("chWriteLog");
    auto* kktForm = new QFormLayout(kkt);
    kktForm->addRow("Порт", ComboBox3);
    kktForm->addRow("Скорость", ComboBox4);
    kktForm->addRow(QString(), chWriteLog);

    auto* scale = new QGroupBox("  Подключение весов  ", page);
    cmbScaleProtocol = new QComboBox(scale);
    cmbScaleProtocol->setObjectName("cmbScaleProtocol");
    cmbScaleProtocol->addItem("POS2-M", scales::kProtocolPos2m);
    // A second item with no caption and data 0.
    cmbScaleProtocol->addItem(QString(), 0);
    cmbScalePort = PortBox(scale, "cmbScalePort", m_context.serialPorts);
    cmbScaleBaudRate = new QComboBox(scale);
    cmbScaleBaudRate->setObjectName("cmbScaleBaudRate");
    // The rate can be picked or typed, and typed text is limited to digits and never added to the
    // list.
    cmbScaleBaudRate->setEditable(true);
    cmbScaleBaudRate->setInsertPolicy(QComboBox::NoInsert);
    cmbScaleBaudRate->addItems(platform::SerialBaudRates());
    cmbScaleBaudRate->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]*"), cmbScaleBaudRate));
    edScaleTimeout = new QSpinBox(scale);
    edScaleTimeout->setObjectName("edScaleTimeout");
    // The limits come from the scale constants, which is why `Fill` can set the stored timeout
    // directly.
    edScaleTimeout->setRange(scales::kMinScaleTimeout, scales::kMaxScaleTimeout);
    btnScaleCheck = platform::NamedButton(scale, "Проверка", "btnScaleCheck");
    lblScaleResult = new QLabel(scale);
    lblScaleResult->setObjectName("lblScaleResult");
    auto* scaleForm = new QFormLayout(scale);
    scaleForm->addRow("Протокол", cmbScaleProtocol);
    scaleForm->addRow("Порт", cmbScalePort);
    scaleForm->addRow("Скорость", cmbScaleBaudRate);
    scaleForm->addRow("Тайм-аут, мс", edScaleTimeout);
    scaleForm->addRow(btnScaleCheck, lblScaleResult);
    // Without a scale link the check button is disabled, and `CheckScale` returns at once as well.
    btnScaleCheck->setEnabled(m_context.scale != nullptr);
    connect(btnScaleCheck, &QPushButton::clicked, this, &TfmOptions::CheckScale);

    auto* col = new QVBoxLayout(page);
    col->addWidget(kkt);
    col->addWidget(scale);
    col->addStretch();
    return page;
}

void TfmOptions::ConnectListPair(ListPair& pair, std::vector<db::NamedCode> source,
                                 std::vector<db::NamedCode>& chosen) {
    // List rows are added in the source vector's order, so a row number indexes `source` directly.
    for (const db::NamedCode& item : source)
        pair.source->addItem(item.name);
    // The lambda keeps its own copy of `source`. The row is bounds-checked, so a click with
    // nothing selected (row -1) does nothing.
    auto add = [this, &pair, &chosen, source] {
        const int row = pair.source->currentRow();
        if (row < 0 || row >= int(source.size()))
            return;
        ShowChosen(pair, chosen, AddChoice(chosen, source[std::size_t(row)]));
    };
    connect(pair.add, &QPushButton::clicked, this, add);
    // A double click on a source item adds it just as the button does.
    connect(pair.source, &QListWidget::itemDoubleClicked, this, add);
    connect(pair.remove, &QPushButton::clicked, this, [this, &pair, &chosen] {
        // `RemoveChoice` gets the current row, which is -1 when nothing is selected, and the
        // returned row is selected once the list is redrawn.
        ShowChosen(pair, chosen, RemoveChoice(chosen, pair.chosen->currentRow()));
    });
}

void TfmOptions::ShowChosen(const ListPair& pair, const std::vector<db::NamedCode>& chosen, int selected) {
    // The list is rebuilt from the vector each time, so the widget and the vector stay in the same
    // order.
    pair.chosen->clear();
    for (const db::NamedCode& item : chosen)
        pair.chosen->addItem(item.name);
    pair.chosen->setCurrentRow(selected);
}

void TfmOptions::Fill(const OptionsForm& f) {
    Choose(cmbTaxSystem, f.taxSystem);
    chUSNWithNDS->setChecked(f.usnWithNds);
    Choose(ComboBox1, f.operation);
    Choose(cmbPayTypeDefault, f.payType);
    meMaxDisc->setText(f.maxDiscount);
    edEmail->setText(f.email);
    Choose(cmbTimeZone, f.timeZone);

    edTokenAPI->setText(f.token);
    edHost->setText(f.host);
    edURLAPI->setText(f.url);
    edTimeout->setText(f.timeout);
    edLMHost->setText(f.lmHost);
    edLMLogin->setText(f.lmLogin);
    edLMPassword->setText(f.lmPassword);
    {
        // Signals are blocked while both boxes are set, so the enabled states are applied once
        // below from a complete state rather than twice from a half-set one.
        const QSignalBlocker quietApi(chAPICheck), quietBlock(chBlockSaleByLimitTime);
        chAPICheck->setChecked(f.apiCheck);
        chBlockSaleByLimitTime->setChecked(f.blockSale);
    }
    ApplyPermissiveControls(f.blockSale);

    // Set as edit text, so a stored port that the system does not list still shows.
    ComboBox3->setEditText(f.port);
    // The match ignores case. An unknown rate gives -1, which leaves no selection.
    const int baud = ComboBox4->findText(f.baudRate.trimmed(), Qt::MatchFixedString);
    ComboBox4->setCurrentIndex(baud);
    chWriteLog->setChecked(f.writeLog);
    cmbScaleProtocol->setCurrentIndex(f.scale.protocol ? cmbScaleProtocol->findData(*f.scale.protocol) : -1);
    cmbScalePort->setEditText(f.scale.port.trimmed());
    // The selection is cleared first, so the stored text is what shows rather than a list item.
    cmbScaleBaudRate->setCurrentIndex(-1);
    cmbScaleBaudRate->setEditText(f.scale.baudRate.trimmed());
    edScaleTimeout->setValue(f.scale.timeout.trimmed().toInt()); // already within the range

    // The member vectors take the stored choices, and each list page shows them with no row
    // selected.
    m_permissiveTypes = f.permissiveTypes;
    m_units = f.units;
    m_cardTypes = f.cardTypes;
    ShowChosen(permissiveTypes, m_permissiveTypes, -1);
    ShowChosen(units, m_units, -1);
    ShowChosen(cardTypes, m_cardTypes, -1);
}

OptionsForm TfmOptions::Form() const {
    OptionsForm f;
    // The reverse of `Fill`: boxes with no selection become empty optionals.
    f.taxSystem = Chosen(cmbTaxSystem);
    f.usnWithNds = chUSNWithNDS->isChecked();
    f.operation = Chosen(ComboBox1);
    f.payType = Chosen(cmbPayTypeDefault);
    f.maxDiscount = meMaxDisc->text();
    f.email = edEmail->text();
    f.timeZone = Chosen(cmbTimeZone);
    f.apiCheck = chAPICheck->isChecked();
    f.token = edTokenAPI->text();
    f.host = edHost->text();
    f.url = edURLAPI->text();
    f.timeout = edTimeout->text();
    f.blockSale = chBlockSaleByLimitTime->isChecked();
    f.lmHost = edLMHost->text();
    f.lmLogin = edLMLogin->text();
    f.lmPassword = edLMPassword->text();
    f.port = ComboBox3->currentText();
    f.baudRate = ComboBox4->currentText();
    f.writeLog = chWriteLog->isChecked();
    f.scale.protocol = Chosen(cmbScaleProtocol);
    f.scale.port = cmbScalePort->currentText();
    f.scale.baudRate = cmbScaleBaudRate->currentText();
    f.scale.timeout = edScaleTimeout->text();
    f.permissiveTypes = m_permissiveTypes;
    f.units = m_units;
    f.cardTypes = m_cardTypes;
    return f;
}

void TfmOptions::ApplyPermissiveControls(bool blockChecked) {
    // `PermissiveControlsFor` decides every enabled state and the block box's checked state from
    // the two flags.
    const PermissiveControls c = PermissiveControlsFor(chAPICheck->isChecked(), blockChecked);
    for (QWidget* w : {static_cast<QWidget*>(edTokenAPI), static_cast<QWidget*>(btnShowToken),
                       static_cast<QWidget*>(edHost), static_cast<QWidget*>(edURLAPI),
                       static_cast<QWidget*>(edTimeout), static_cast<QWidget*>(btnCheckAPI)})
        w->setEnabled(c.onlineEnabled);
    chBlockSaleByLimitTime->setEnabled(c.blockEnabled);
    if (chBlockSaleByLimitTime->isChecked() != c.blockChecked) {
        // The blocker stops this forced change from re-entering through the box's `toggled`
        // handler.
        const QSignalBlocker quiet(chBlockSaleByLimitTime);
        chBlockSaleByLimitTime->setChecked(c.blockChecked);
    }
    gbOffline->setEnabled(c.offlineEnabled);
}

void TfmOptions::GoTo(const char* control) {
    // A null or empty name, or a name with no matching child, leaves the dialog as it is.
    QWidget* target = control && *control ? findChild<QWidget*>(control) : nullptr;
    if (!target)
        return;
    // Switches to the tab that contains the control, so that the focus lands where the user can
    // see it.
    for (int i = 0; i < PageControl1->count(); ++i)
        if (PageControl1->widget(i)->isAncestorOf(target))
            PageControl1->setCurrentIndex(i);
    target->setFocus();
}

bool TfmOptions::Save() {
    const OptionsForm form = Form();
    int width = kFallbackValueWidth;
    // A failed read of the width is ignored and the fallback width is kept.
    try {
        width = db::OptionsStore(*m_context.settings).ValueWidth();
    } catch (const platform::DbError&) {
    }
    // A refusal carries its message and the name of the control to focus.
    if (const auto refusal = CheckOptionsForm(form, width > 0 ? width : kFallbackValueWidth)) {
        platform::ShowWarning(refusal->text);
        GoTo(refusal->control);
        return false;
    }
    const db::SettingsSaveResult saved = db::SaveSettings(*m_context.settings, SettingsToSave(form));
    // The raw error goes to the event log, and the user sees a message for the part that failed.
    // Returning false keeps the window open when OK was pressed.
    if (!saved.Ok()) {
        platform::LogEvent("Настройки не сохранены: " + saved.error.simplified());
        platform::ShowError(SaveFailureText(saved.failed));
        return false;
    }
    platform::LogEvent(
        QString("Настройки сохранены: разрешительный режим %1").arg(form.apiCheck ? "ВКЛ" : "ОТКЛ"));
    // Called only after a successful save.
    m_context.applySaved();
    return true;
}

void TfmOptions::CheckApi() {
    const QString host = edHost->text(), url = edURLAPI->text(), token = edTokenAPI->text();
    const int connectTimeout = edTimeout->text().trimmed().toInt(); // not a number: the check's own
    ShowReport([&] {
        // The API check uses a client built with the context's trust settings. The local-module
        // check below uses a default client.
        net::HttpClient client(m_context.trust);
        return permissive::CheckCdnSettings(client, host, url, token, connectTimeout);
    });
}

void TfmOptions::CheckLocalModule() {
    const net::LocalModuleAccess access{edLMHost->text(), edLMLogin->text(), edLMPassword->text()};
    ShowReport([&] {
        net::HttpClient client;
        return permissive::CheckLocalModuleSettings(client, access);
    });
}

void TfmOptions::ShowReport(const std::function<permissive::SettingsCheckReport()>& check) {
    permissive::SettingsCheckReport report;
    // The check runs through `RunBesideEventLoop`, and its report is shown only after that
    // returns.
    platform::RunBesideEventLoop([&] { report = check(); });
    if (report.ok)
        platform::ShowInformation(report.text);
    else
        platform::ShowError(report.text);
}

void TfmOptions::CheckScale() {
    if (!m_context.scale)
        return;
    scales::ScaleLinkState& link = *m_context.scale;
    // The check uses the values currently in the form, not the stored ones.
    const scales::ScaleSettings values = Form().scale;
    lblScaleResult->clear();
    RecordedConnectScreen screen;
    // The port is worked on another thread: the sales screen's picture waits until it is back.
    scales::ScaleIndicator* indicator = link.Indicator();
    // The indicator is detached for the length of the check and restored afterwards. After that
    // the recorded messages are replayed on this thread.
    link.SetIndicator(nullptr);
    platform::RunBesideEventLoop([&] { scales::CheckScaleConnection(link, values, screen); });
    link.SetIndicator(indicator);
    screen.Replay(lblScaleResult);
}

} // namespace orkal::admin
