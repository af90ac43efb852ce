#pragma once

#include "sale/SaleCore.h"
#include "scales/ScaleLink.h"

#include <QObject>
#include <functional>

namespace orkal::app {

struct SalesScreenView;

// Binds the scale to the sales screen: its picture (connected or not, with the menu and the double
// click that connect it), "Подключить весы", and "ВЕС" / Ctrl+D writing the weight into the
// current row.
class SalesScreenScale : public QObject, private scales::ScaleIndicator {
    Q_OBJECT
public:
    // `option` reads a stored setting, empty when none.
    SalesScreenScale(SalesScreenView& view, sale::SaleCore& core,
                     std::function<QString(const QString&)> option, QWidget* screen);
    ~SalesScreenScale() override;

    void Connect();
    void Weigh();
    scales::ScaleLinkState& Link() { return m_link; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowScaleConnected(bool connected) override;

    SalesScreenView& m_view;
    sale::SaleCore& m_core;
    std::function<QString(const QString&)> m_option;
    QWidget* m_screen;
    scales::ScaleLinkState m_link;
};

} // namespace orkal::app
