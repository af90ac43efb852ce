/*
 * Lets the cashier choose a serial port and speed for the register, and retries the connection
 * until the caller's callback reports success or the cashier cancels. The constructor fills both
 * lists, preselects the saved settings and places the dialog over the main window. Run wraps the
 * dialog in a modal call and turns acceptance into true.
 */
#include "register/uConnectKKT.h"

#include "platform/DialogButtons.h"
#include "platform/MessageBoxes.h"
#include "platform/SerialPorts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace orkal::kkt {

namespace {

constexpr int kButtonHeight = 40;

// Like a fixed list: a setting that names no entry leaves the list without a choice.
void Preselect(QComboBox* list, const QString& setting) {
    // findText also gives -1 for a name that is not in the list, and MatchFixedString ignores
    // case, so a setting of com3 selects COM3.
    list->setCurrentIndex(setting.isEmpty() ? -1 : list->findText(setting, Qt::MatchFixedString));
}

} // namespace

TfmConnectKKT::TfmConnectKKT(const QStringList& ports, const Settings& settings, ConnectFn tryConnect,
                             QWidget* mainWindow)
    : QDialog(mainWindow), m_connect(std::move(tryConnect)) {
    setObjectName("fmConnectKKT");
    setWindowTitle(QString::fromUtf8(kCaption));

    cmbPort = new QComboBox(this);
    cmbPort->setObjectName("cmbPort");
    cmbPort->setMaxVisibleItems(5);
    QStringList shown;
    // Ports are upper-cased and deduplicated first, so com3 and COM3 appear once, as COM3.
    for (const QString& port : ports)
        if (!shown.contains(port.toUpper()))
            shown << port.toUpper();
    cmbPort->addItems(platform::SortedPortNames(shown));

    cmbBaudRate = new QComboBox(this);
    cmbBaudRate->setObjectName("cmbBaudRate");
    cmbBaudRate->addItems(platform::SerialBaudRates());

    Preselect(cmbPort, settings.port.trimmed());
    Preselect(cmbBaudRate, settings.baudRate.trimmed());

    btnConnect = platform::NamedButton(this, "ПОДКЛЮЧИТЬСЯ", "btnConnect", false, kButtonHeight);
    btnCancel = platform::NamedButton(this, "ОТМЕНА", "btnCancel", false, kButtonHeight);
    connect(btnConnect, &QPushButton::clicked, this, &TfmConnectKKT::Connect);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject); // Escape does the same

    QFont big = font();
    big.setPointSize(11);
    for (QWidget* w : std::initializer_list<QWidget*>{cmbPort, cmbBaudRate, btnConnect, btnCancel})
        w->setFont(big);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 12, 16, 16);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    QLabel* portCaption = platform::NamedLabel(this, "Label1", "Порт");
    QLabel* speedCaption = platform::NamedLabel(this, "Label2", "Скорость");
    portCaption->setFont(big);
    speedCaption->setFont(big);
    grid->addWidget(portCaption, 0, 0);
    grid->addWidget(speedCaption, 0, 1);
    grid->addWidget(cmbPort, 1, 0);
    grid->addWidget(cmbBaudRate, 1, 1);
    grid->setRowMinimumHeight(2, 12);
    grid->addWidget(btnConnect, 3, 0);
    grid->addWidget(btnCancel, 3, 1);
    setFixedSize(420, 160);

    if (mainWindow) {
        const QRect main = mainWindow->frameGeometry();
        // Moves a fifth of the height down and a sixth of the width in: for a 1200x900 main window
        // at 0,0 the dialog lands at 200,180.
        move(main.left() + main.width() / 6, main.top() + main.height() / 5);
    }
}

bool TfmConnectKKT::Run(const QStringList& ports, const Settings& settings, ConnectFn tryConnect,
                        QWidget* mainWindow) {
    TfmConnectKKT dialog(ports, settings, std::move(tryConnect), mainWindow);
    return platform::RunModal(dialog) == QDialog::Accepted;
}

void TfmConnectKKT::Connect() {
    // With nothing selected, currentText is empty and is passed to the callback that way; a failed
    // attempt keeps the dialog open for another choice.
    if (m_connect && m_connect(cmbPort->currentText(), cmbBaudRate->currentText()))
        accept();
}

} // namespace orkal::kkt
