/*
 * Connects the scale link to the sales screen. The constructor makes this object the link's
 * indicator and adds a connect action to the "scale off" image's context menu. A double-click on
 * that image, the menu item and the context action all run Connect, and the weigh button runs
 * Weigh. Weigh puts the weight into the receipt's current row and logs that row.
 * ShowScaleConnected swaps the two scale images.
 */
#include "app/SalesScreenScale.h"

#include "app/GoodsGrid.h"
#include "app/SalesScreenView.h"
#include "platform/EventLog.h"
#include "platform/SerialPorts.h"
#include "scales/uConnectScale.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QPushButton>

namespace orkal::app {

SalesScreenScale::SalesScreenScale(SalesScreenView& view, sale::SaleCore& core,
                                   std::function<QString(const QString&)> option, QWidget* screen)
    : QObject(screen), m_view(view), m_core(core), m_option(std::move(option)), m_screen(screen) {
    // Set here and cleared in the destructor, so the link never calls back into a destroyed
    // object.
    m_link.SetIndicator(this);
    // Parented to the image widget, so it is deleted with it.
    auto* connect = new QAction("Подключить весы", m_view.imgScaleOff);
    connect->setObjectName("PMScaleOn");
    m_view.imgScaleOff->addAction(connect);
    // With ActionsContextMenu, a right-click lists the widget's actions, here the single connect
    // action.
    m_view.imgScaleOff->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_view.imgScaleOff->installEventFilter(this);
    QObject::connect(connect, &QAction::triggered, this, &SalesScreenScale::Connect);
    QObject::connect(m_view.MScaleOn, &QAction::triggered, this, &SalesScreenScale::Connect);
    QObject::connect(m_view.btnScale, &QPushButton::clicked, this, &SalesScreenScale::Weigh);
}

SalesScreenScale::~SalesScreenScale() {
    m_link.SetIndicator(nullptr);
}

void SalesScreenScale::Connect() {
    // The dialog's starting values come from the link and from options read through the callback.
    const scales::ScaleSettings initial = scales::InitialScaleSettings(m_link, m_option);
    if (scales::TfmConnectScale::Run(m_link, initial, platform::SerialPortNames(), m_screen))
        platform::LogEvent("Весы подключены: " + m_link.Port());
}

void SalesScreenScale::Weigh() {
    sale::ReceiptModel& r = m_core.receipt;
    // A failed weighing leaves the row alone and logs nothing.
    if (!scales::WeighCurrentRow(m_link, r))
        return;
    const int row = r.CurrentRow();
    // One log line carries the row's trimmed name, id, quantity, price and sum, plus the receipt
    // total after weighing.
    platform::LogEvent(QString("Вес с весов: %1 (код %2), %3 x %4 = %5; итог %6")
                           .arg(r.Cell(row, sale::kColName).trimmed(), r.Cell(row, sale::kColId).trimmed(),
                                r.Cell(row, sale::kColQuantity).trimmed(),
                                r.Cell(row, sale::kColPrice).trimmed(), r.Cell(row, sale::kColSum).trimmed(),
                                r.ReceiptTotal()));
    // Focus returns to the grid so the next key goes to the receipt.
    m_view.GoodsGrid->setFocus();
}

bool SalesScreenScale::eventFilter(QObject* watched, QEvent* event) {
    // A double-click on the "scale off" image connects just like the menu; the event is consumed.
    if (watched == m_view.imgScaleOff && event->type() == QEvent::MouseButtonDblClick) {
        Connect();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void SalesScreenScale::ShowScaleConnected(bool connected) {
    // Exactly one of the two images is visible at a time.
    m_view.imgScaleOn->setVisible(connected);
    m_view.imgScaleOff->setVisible(!connected);
}

} // namespace orkal::app
