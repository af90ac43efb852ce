/*
 * Builds the modal scale connection dialog. The constructor presets the fields from the initial
 * settings. ПОДКЛЮЧИТЬ gathers them into ScaleSettings through Values and passes them to
 * ScaleLinkState::Connect with the dialog's texts. A BoxConnectScreen made for that attempt shows
 * errors in message boxes and writes result text into lblConnectResult. Success accepts the
 * dialog; a failure leaves it open for another try. Run builds the dialog, shows it modally and
 * returns true only when the scale got connected.
 */
#include "scales/uConnectScale.h"

#include "platform/DialogButtons.h"
#include "platform/MessageBoxes.h"
#include "platform/SerialPorts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>

namespace orkal::scales {

namespace {

constexpr int kButtonHeight = 36;

} // namespace

void BoxConnectScreen::ShowError(const QString& text) {
    platform::ShowError(text);
}

TfmConnectScale::TfmConnectScale(ScaleLinkState& state, const ScaleSettings& initial,
                                 const QStringList& ports, QWidget* mainWindow)
    : QDialog(mainWindow), m_state(state) {
    setObjectName("fmConnectScale");
    setWindowTitle(QString::fromUtf8(kCaption));

    cmbScaleProtocol = new QComboBox(this);
    cmbScaleProtocol->setObjectName("cmbScaleProtocol");
    // The item data is the protocol number, so findData maps an initial 2 to POS2-M and 0 to the
    // empty entry. nullopt, or a number not in the list, leaves nothing selected, which Values
    // turns back into nullopt.
    cmbScaleProtocol->addItem("POS2-M", kProtocolPos2m);
    cmbScaleProtocol->addItem(QString(), 0);
    cmbScaleProtocol->setCurrentIndex(initial.protocol ? cmbScaleProtocol->findData(*initial.protocol) : -1);

    // Linux names its ports itself ("ttyUSB0") and a device path may be typed in full; a "COM3"
    // kept from old settings still means the third UART.
    cmbScalePort = new QComboBox(this);
    cmbScalePort->setObjectName("cmbScalePort");
    cmbScalePort->setEditable(true);
    // Typed names are not added to the list, and the validator limits which characters can be
    // typed.
    cmbScalePort->setInsertPolicy(QComboBox::NoInsert);
    cmbScalePort->addItems(platform::SortedPortNames(ports));
    cmbScalePort->setValidator(
        new QRegularExpressionValidator(QRegularExpression(platform::PortNameCharacters()), cmbScalePort));
    // Clearing the selection before setting the text lets a stored name that is not in the list
    // still show.
    cmbScalePort->setCurrentIndex(-1);
    cmbScalePort->setEditText(initial.port.trimmed());

    cmbScaleBaudRate = new QComboBox(this);
    cmbScaleBaudRate->setObjectName("cmbScaleBaudRate");
    cmbScaleBaudRate->addItems(platform::SerialBaudRates());
    const QString baud = initial.baudRate.trimmed();
    // A speed not in the list gives findText -1, so the field shows empty.
    cmbScaleBaudRate->setCurrentIndex(baud.isEmpty() ? -1 : cmbScaleBaudRate->findText(baud));

    edScaleTimeOut = new QSpinBox(this);
    edScaleTimeOut->setObjectName("edScaleTimeOut");
    // The box allows only 25..255. An initial value that is missing, unparsable or out of range
    // shows as 25.
    edScaleTimeOut->setRange(kMinTimeout, kMaxTimeout);
    bool ok = false;
    const int timeout = initial.timeout.trimmed().toInt(&ok);
    edScaleTimeOut->setValue(ok && timeout >= kMinTimeout && timeout <= kMaxTimeout ? timeout : kMinTimeout);

    for (QWidget* w : std::initializer_list<QWidget*>{
             cmbScaleProtocol, cmbScalePort, cmbScalePort->lineEdit(), cmbScaleBaudRate, edScaleTimeOut})
        w->setContextMenuPolicy(Qt::NoContextMenu);
    // The spin box's own line edit is reached through findChild, since the list above covers only
    // the box itself.
    edScaleTimeOut->findChild<QLineEdit*>()->setContextMenuPolicy(Qt::NoContextMenu);

    lblConnectResult = new QLabel(this);
    lblConnectResult->setObjectName("lblConnectResult");
    lblConnectResult->setAlignment(Qt::AlignCenter);
    QFont bold = lblConnectResult->font();
    bold.setBold(true);
    lblConnectResult->setFont(bold);

    btnConnect = platform::NamedButton(this, "ПОДКЛЮЧИТЬ", "btnConnect", false, kButtonHeight);
    btnCancel = platform::NamedButton(this, "ОТМЕНА", "btnCancel", false, kButtonHeight);
    btnConnect->setDefault(true); // Enter connects
    connect(btnConnect, &QPushButton::clicked, this, &TfmConnectScale::Connect);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 12, 16, 16);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    grid->addWidget(platform::NamedLabel(this, "Label1", "Протокол обмена"), 0, 0);
    grid->addWidget(cmbScaleProtocol, 0, 1);
    grid->addWidget(platform::NamedLabel(this, "Label2", "Порт"), 1, 0);
    grid->addWidget(cmbScalePort, 1, 1);
    grid->addWidget(platform::NamedLabel(this, "Label3", "Скорость"), 2, 0);
    grid->addWidget(cmbScaleBaudRate, 2, 1);
    grid->addWidget(platform::NamedLabel(this, "Label4", "Тайм-аут, мс"), 3, 0);
    grid->addWidget(edScaleTimeOut, 3, 1);
    grid->addWidget(lblConnectResult, 4, 0, 1, 2);
    grid->addWidget(btnConnect, 5, 0);
    grid->addWidget(btnCancel, 5, 1);
    setMinimumWidth(380);

    // The dialog is placed a quarter of the width and a fifth of the height into the main window:
    // a window at 0,0 sized 800x600 puts it at 200,120.
    if (mainWindow) {
        const QRect main = mainWindow->frameGeometry();
        move(main.left() + main.width() / 4, main.top() + main.height() / 5);
    }
}

bool TfmConnectScale::Run(ScaleLinkState& state, const ScaleSettings& initial, const QStringList& ports,
                          QWidget* mainWindow) {
    TfmConnectScale dialog(state, initial, ports, mainWindow);
    // True only when Connect succeeded, because only that path calls accept; Cancel rejects.
    return platform::RunModal(dialog) == QDialog::Accepted;
}

ScaleSettings TfmConnectScale::Values() const {
    ScaleSettings s;
    // With no selection, protocol stays nullopt, so Connect shows noProtocol.
    if (cmbScaleProtocol->currentIndex() >= 0)
        s.protocol = cmbScaleProtocol->currentData().toInt();
    // The port and the timeout are taken as raw text; Connect trims and checks them.
    s.port = cmbScalePort->currentText();
    s.baudRate = cmbScaleBaudRate->currentText();
    s.timeout = edScaleTimeOut->text();
    return s;
}

void TfmConnectScale::Connect() {
    // The screen lives only for this attempt, and its result text lands in lblConnectResult.
    BoxConnectScreen screen([this](const QString& text) { lblConnectResult->setText(text); });
    if (m_state.Connect(Values(), screen))
        accept();
}

} // namespace orkal::scales
