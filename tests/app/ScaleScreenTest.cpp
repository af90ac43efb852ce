// The scale on a real sales screen: connected through "Подключить весы" with the stored settings,
// its picture, and "ВЕС" writing the weight of a simulated scale on a pseudo-terminal into the row.
#include "SalesScreenFixture.h"
#include "app/GoodsGrid.h"
#include "db/OptionNames.h"
#include "scales/ScaleSimulator.h"
#include "scales/uConnectScale.h"

#include <QComboBox>
#include <QTest>

using namespace orkal;

namespace {

class ScaleScreen : public orkal::testing::SalesScreenFixture {
protected:
    void SetUp() override {
        SalesScreenFixture::SetUp();
        SetOptions({{db::option::kScaleProtocol, "2"},
                    {db::option::kScalePort, scale.DevicePath().c_str()},
                    {db::option::kScaleBaudRate, "9600"},
                    {db::option::kScaleTimeout, "100"}});
        sale::CurrentCashier cashier;
        cashier.name = "Зайцева Н.В.";
        core.state.SetCashier(cashier);
    }

    int AddRow(const char* kind, const char* quantity) {
        sale::NewPosition p;
        p.goodId = QString::number(++lastId);
        p.name = "Сыр Российский";
        p.price = "600.00";
        p.kind = kind;
        p.quantity = quantity;
        p.unit = QString(kind) == "W" ? "11" : "0";
        p.fractional = QString(kind) == "W" ? "1" : "0";
        const int row = core.receipt.AddPosition(p);
        core.receipt.RecalculateReceipt();
        return row;
    }

    orkal::testing::ScaleSimulator scale{{"--weight", "1250"}};
    orkal::testing::ScriptedResponder door;
    int lastId = 0;
};

TEST_F(ScaleScreen, TheConnectedScaleWeighsTheCurrentWeightRow) {
    auto& s = ShowScreen();
    EXPECT_TRUE(s.View().imgScaleOff->isVisible());
    EXPECT_FALSE(s.View().imgScaleOn->isVisible());
    EXPECT_TRUE(s.View().btnScale->isEnabled());

    // Not connected yet: "ВЕС" changes nothing.
    const int row = AddRow("W", "0.500");
    s.View().btnScale->click();
    EXPECT_EQ(core.receipt.Cell(row, sale::kColQuantity), "0.500");

    // The dialog opens with the stored settings; "ПОДКЛЮЧИТЬ" connects.
    door.ExpectDialog([this](QDialog& d) {
        auto& dialog = dynamic_cast<scales::TfmConnectScale&>(d);
        EXPECT_EQ(dialog.cmbScalePort->currentText().toStdString(), scale.DevicePath());
        dialog.btnConnect->click();
        return dialog.result();
    });
    ASSERT_TRUE(s.View().MScaleOn->isEnabled());
    s.View().MScaleOn->trigger();
    EXPECT_TRUE(door.Boxes().empty()) << door.Boxes()[0].text.toStdString();
    EXPECT_TRUE(s.View().imgScaleOn->isVisible());
    EXPECT_FALSE(s.View().imgScaleOff->isVisible());

    core.receipt.SetCurrentRow(row);
    s.View().btnScale->click();
    EXPECT_EQ(core.receipt.Cell(row, sale::kColQuantity), "1.250");
    EXPECT_EQ(core.receipt.Cell(row, sale::kColSum), "750.00");

    // A piece row is not weighed.
    const int pieces = AddRow("P", "2");
    core.receipt.SetCurrentRow(pieces);
    scale.SetWeight(3000);
    s.View().btnScale->click();
    EXPECT_EQ(core.receipt.Cell(pieces, sale::kColQuantity), "2");

    // The scale gone silent: the weighing disconnects it without a word.
    scale.Stop();
    core.receipt.SetCurrentRow(row);
    s.View().btnScale->click();
    EXPECT_EQ(core.receipt.Cell(row, sale::kColQuantity), "1.250");
    EXPECT_TRUE(s.View().imgScaleOff->isVisible());
    EXPECT_TRUE(door.Boxes().empty());
}

} // namespace
