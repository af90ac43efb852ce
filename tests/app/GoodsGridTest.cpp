// The positions grid as a view of the receipt: headers, column layouts, drawing roles.
#include "app/GoodsGrid.h"

#include "app/GoodsGridModel.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace orkal;
using app::GoodsGridModel;
using app::TGoodsGrid;

namespace {

// Fixture for the grid tests: a receipt on its own screen state, the grid model built over that
// receipt, and a shown 800×400 grid with a 12-point font that displays the model.
class GoodsGridView : public ::testing::Test {
protected:
    // HeaderTextsAndStyles expects point sizes 12 and 11 in the headers, which sit at and just
    // below the 12 set here.
    GoodsGridView() : gridModel(receipt) {
        grid.resize(800, 400);
        QFont f = grid.font();
        f.setPointSize(12);
        grid.setFont(f);
        grid.SetGridModel(&gridModel);
        // The grid is shown so that its viewport has a real width; the layout tests measure column
        // widths against viewport()->width().
        grid.show();
    }

    // Adds a position with good id "1" and kind "P" and returns AddPosition's result, which the
    // tests use as a receipt row; receipt rows run one ahead of model rows, so the first position
    // is receipt row 1 and model row 0.
    int Add(const QString& name, const char* price = "10.00", const char* quantity = "1") {
        sale::NewPosition p;
        p.goodId = "1";
        p.kind = "P";
        p.name = name;
        p.price = price;
        p.quantity = quantity;
        return receipt.AddPosition(p);
    }

    // Sums the widths of the columns that are not hidden; the layout tests expect this to be
    // exactly one pixel less than the viewport width.
    int VisibleWidth() const {
        int total = 0;
        for (int c = 0; c < sale::kGridColumns; ++c)
            if (!grid.isColumnHidden(c))
                total += grid.columnWidth(c);
        return total;
    }

    // Members are constructed in declaration order: screen before the receipt that takes it, the
    // receipt before the gridModel that the constructor builds from it, and the grid last; they
    // are destroyed in reverse, so the grid goes before the model it shows.
    sale::SalesScreenState screen;
    sale::ReceiptModel receipt{screen};
    GoodsGridModel gridModel;
    TGoodsGrid grid;
};

TEST_F(GoodsGridView, HeaderTextsAndStyles) {
    // Twelve texts, one per column index; the loop below indexes the list up to kGridColumns, and
    // several texts keep a trailing space.
    const QStringList expected = {"Статус ",
                                  "ID ",
                                  " ",
                                  " ",
                                  "Наименование ",
                                  "Цена ",
                                  "Кол. ",
                                  "Сумма ",
                                  "Скидка",
                                  "Признак предмета расчета",
                                  "Страна",
                                  "№ тамож. деклар."};
    for (int c = 0; c < sale::kGridColumns; ++c)
        EXPECT_EQ(gridModel.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), expected[c]) << c;
    // Only some headers are styled: the name header is bold at 12 points, the discount header
    // italic at 11 and blue, and the country header red.
    const QFont name = gridModel.headerData(sale::kColName, Qt::Horizontal, Qt::FontRole).value<QFont>();
    EXPECT_TRUE(name.bold());
    EXPECT_EQ(name.pointSize(), 12);
    const QFont discount =
        gridModel.headerData(sale::kColDiscount, Qt::Horizontal, Qt::FontRole).value<QFont>();
    EXPECT_TRUE(discount.italic());
    EXPECT_EQ(discount.pointSize(), 11);
    EXPECT_EQ(gridModel.headerData(sale::kColDiscount, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(),
              QColor(Qt::blue));
    EXPECT_EQ(gridModel.headerData(sale::kColCountry, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(),
              QColor(Qt::red));
}

TEST_F(GoodsGridView, CellTextsAlignmentAndFonts) {
    // Price 10.00 with a position discount of kind "P" and value "10" gives a discount of 1.00 and
    // a shown price of 9.00; RecalculateReceipt must run before the cells are read.
    const int row = Add("Молоко");
    receipt.SetPositionDiscount(row, "P", "10");
    receipt.SetCell(row, sale::kColCountry, "643");
    receipt.RecalculateReceipt();
    const QModelIndex name = gridModel.index(0, sale::kColName), price = gridModel.index(0, sale::kColPrice);
    const QModelIndex discount = gridModel.index(0, sale::kColDiscount),
                      country = gridModel.index(0, sale::kColCountry);
    // Display texts carry padding: a space on both sides of the name, one after the price and none
    // on the discount.
    EXPECT_EQ(name.data().toString(), " Молоко ");
    EXPECT_EQ(name.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    EXPECT_EQ(price.data().toString(), "9.00 ");
    EXPECT_EQ(price.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(gridModel.index(0, sale::kColQuantity).data(Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignCenter));
    EXPECT_EQ(discount.data().toString(), "1.00");
    EXPECT_EQ(discount.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(discount.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    EXPECT_EQ(discount.data(Qt::FontRole).value<QFont>().pointSize(), 10);
    EXPECT_TRUE(discount.data(Qt::FontRole).value<QFont>().italic());
    EXPECT_EQ(country.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(country.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
}

TEST_F(GoodsGridView, LayoutsSizeTheColumnsAndFitTheNameToOnePixel) {
    Add("Хлеб");
    // One position without a discount gives the plain layout, which hides columns 0, 1, 2, 8, 9,
    // 10 and 11.
    ASSERT_EQ(grid.LayoutCode(), sale::kLayoutPlain);
    const int client = grid.viewport()->width();
    EXPECT_EQ(client - VisibleWidth(), 1);
    // Widths are fractions of the viewport width cut down by int(); for a 798-pixel viewport, for
    // example, the price column gets int(111.72) = 111.
    EXPECT_EQ(grid.columnWidth(sale::kColPrice), int(client * 0.14));
    for (int c : {0, 1, 2, 8, 9, 10, 11})
        EXPECT_TRUE(grid.isColumnHidden(c)) << c;
    EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(grid.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(grid.horizontalHeader()->sectionResizeMode(sale::kColName), QHeaderView::Fixed);

    // A 5-percent discount on receipt row 1 switches to the discount layout, which shows the
    // discount column and gives the sum column 13 percent.
    receipt.SetPositionDiscount(1, "P", "5");
    receipt.RecalculateReceipt();
    ASSERT_EQ(grid.LayoutCode(), sale::kLayoutDiscount);
    EXPECT_FALSE(grid.isColumnHidden(sale::kColDiscount));
    EXPECT_EQ(grid.columnWidth(sale::kColSum), int(client * 0.13));
    EXPECT_EQ(client - VisibleWidth(), 1);

    // Operation type 2 together with a legal entity gives the legal return layout: the declaration
    // column is shown at 45 percent, the discount column is hidden, cells are selected one by one,
    // a horizontal scroll bar may appear and the name column can be resized.
    screen.SetOperationType(2);
    receipt.State().legalEntity = true;
    receipt.RecalculateReceipt();
    ASSERT_EQ(grid.LayoutCode(), sale::kLayoutLegalReturn);
    EXPECT_FALSE(grid.isColumnHidden(sale::kColDeclaration));
    EXPECT_TRUE(grid.isColumnHidden(sale::kColDiscount));
    EXPECT_EQ(grid.columnWidth(sale::kColDeclaration), int(grid.viewport()->width() * 0.45));
    EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectItems);
    EXPECT_EQ(grid.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(grid.horizontalHeader()->sectionResizeMode(sale::kColName), QHeaderView::Interactive);
}

TEST_F(GoodsGridView, AThousandPositionsKeepTheLayoutAndTheCurrentRowFollows) {
    // The longest names and the largest price and quantity test the layout under load: 99999999.99
    // × 999999 = 99999899990000.01, the sum expected at model row 999.
    for (int i = 0; i < 1000; ++i)
        Add(QString("Очень длинное наименование товара, которое не помещается в ячейку %1").arg(i),
            "99999999.99", "999999");
    EXPECT_EQ(grid.rowCount(), 1000);
    EXPECT_EQ(grid.currentRow(), 999);
    EXPECT_TRUE(grid.verticalScrollBar()->isVisible());
    EXPECT_EQ(grid.viewport()->width() - VisibleWidth(), 1); // the scroll bar took its share
    EXPECT_EQ(gridModel.index(999, sale::kColSum).data().toString(), "99999899990000.01 ");
    // Receipt row 1000 is model row 999; after it goes, the current row moves to the new last row,
    // 998.
    receipt.RemovePosition(1000);
    EXPECT_EQ(grid.rowCount(), 999);
    EXPECT_EQ(grid.currentRow(), 998);
    // Setting model row 10 in the grid makes receipt row 11 current, one ahead.
    grid.setCurrentCell(10, 4);
    EXPECT_EQ(receipt.CurrentRow(), 11);
    // A cleared receipt still leaves one row in the grid.
    receipt.ClearReceipt();
    EXPECT_EQ(grid.rowCount(), 1);
}

// Qt's model checker watches every signal the grid model sends while the receipt grows, changes,
// shrinks and is cleared: rows announced before they exist, changed cells inside the model.
TEST_F(GoodsGridView, ModelSignalsStayConsistentThroughTheReceiptsLife) {
    // The handler must be a captureless lambda to convert to QtMessageHandler, so the list it
    // fills is static; it is cleared in case the test runs more than once in the process.
    static QStringList problems; // the message handler takes no context
    problems.clear();
    // The previous handler is kept so it can be put back once the tester is gone.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            // Only messages containing "FAIL!" are kept; all other messages are dropped while this
            // handler is installed.
            if (text.contains("FAIL!"))
                problems << text;
        });
    {
        // The tester lives in this block, so it is destroyed before the handler is restored and
        // anything it reports up to then is still caught.
        QAbstractItemModelTester tester(&gridModel, QAbstractItemModelTester::FailureReportingMode::Warning);
        for (const char* name : {"Хлеб", "Молоко", "Сыр", "Чай"})
            Add(name);
        // Receipt rows here: a discount on the second position and a country on the third.
        receipt.SetPositionDiscount(2, "P", "10");
        receipt.SetCell(3, sale::kColCountry, "643");
        receipt.SetReceiptDiscount("S", "5");
        receipt.RecalculateReceipt();
        receipt.RemovePosition(2);
        // The last position's receipt row is RowCount() - 1.
        receipt.RemovePosition(receipt.RowCount() - 1);
        receipt.SetCurrentRow(1);
        receipt.ClearReceipt();
        Add("Вода");
        receipt.RemovePosition(1); // the last position: one empty row stays
        // Changing the base font is also watched by the tester.
        gridModel.SetBaseFont(QFont("DejaVu Sans", 14));
        // The model has one row fewer than the receipt.
        EXPECT_EQ(gridModel.rowCount(), receipt.RowCount() - 1);
    }
    // The handler is restored before the assertion, so the failure message and later tests log
    // normally.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

} // namespace
