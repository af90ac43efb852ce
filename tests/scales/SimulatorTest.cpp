// The scale link against the real scale_pos2m over a pseudo-terminal.

#include "ScaleSimulator.h"
#include "ScaleTestSupport.h"
#include "sale/ReceiptModel.h"
#include "sale/SalesScreenState.h"

#include <vector>

using namespace orkal::scales;
using orkal::testing::Pos2mSettings;
using orkal::testing::RecordingScaleScreen;
using orkal::testing::ScaleSimulator;

namespace {

// Turns the simulator's device path into the QString that the link and settings take.
QString PathOf(const ScaleSimulator& sim) {
    return QString::fromStdString(sim.DevicePath());
}

// Drives the protocol by hand without ScaleLinkState. For each weight, ENQ must bring back a
// single state byte equal to kNak. The weight request must then bring exactly kAnswerSize bytes,
// which ParseWeightAnswer turns back into the grams set. The second weight, 500, is only seen if
// the program reads the weight again for each request.
TEST(ScaleSimulatorTest, AnswersTheExchangeByteForByte) {
    ScaleSimulator sim;
    auto link = MakeTermiosLink();
    ASSERT_TRUE(link->Open(PathOf(sim)));
    ASSERT_TRUE(link->ReadLineSettings());
    // Settings are read first and then written back at 9600 baud, and both must succeed before any
    // byte goes out.
    ASSERT_TRUE(link->WriteLineSettings(9600));
    const std::uint8_t enq = kEnq;
    for (int grams : {1234, 500}) {
        sim.SetWeight(grams);
        ASSERT_TRUE(link->Write(&enq, 1));
        // The test needs exactly one byte to be ready within the 1000 limit before it reads.
        ASSERT_EQ(link->WaitForBytes(1, 1000), 1);
        std::uint8_t state = 0;
        ASSERT_TRUE(link->Read(&state, 1));
        EXPECT_EQ(state, kNak);
        const auto request = WeightRequest();
        ASSERT_TRUE(link->Write(request.data(), request.size()));
        ASSERT_EQ(link->WaitForBytes(kAnswerSize, 1000), int(kAnswerSize));
        WeightAnswerBytes answer{};
        ASSERT_TRUE(link->Read(answer.data(), answer.size()));
        EXPECT_EQ(ParseWeightAnswer(answer), grams);
    }
}

// The state reports its connected picture to the recording screen, so tests can check each change
// in pictures.
class ScaleOnPtyTest : public ::testing::Test {
protected:
    ScaleOnPtyTest() { state.SetIndicator(&screen); }
    // The port is free again: the link did not keep it.
    static bool PortFree(const QString& path) {
        auto probe = MakeTermiosLink();
        // The probe can open the path only if no other link still holds it, because an open link
        // refuses a second one. So a true result means the port was given up.
        return probe->Open(path);
    }
    ScaleLinkState state;
    RecordingScaleScreen screen;
};

// At 115200 baud and timeout 50, the check shows 2500 g as kilograms with three decimals, "2.500".
// While connected the port stays taken, and Disconnect frees it and records a false picture.
TEST_F(ScaleOnPtyTest, ConnectsAndTheCheckShowsTheWeight) {
    ScaleSimulator sim({"--weight", "2500"});
    ASSERT_TRUE(CheckScaleConnection(state, Pos2mSettings(PathOf(sim), "115200", "50"), screen));
    EXPECT_EQ(screen.result, " Есть соединение. Вес 2.500 кг");
    EXPECT_TRUE(state.ScaleConnected());
    EXPECT_EQ(screen.pictures.back(), true);
    EXPECT_FALSE(PortFree(PathOf(sim))) << "a connected scale keeps its port";
    state.Disconnect();
    EXPECT_TRUE(PortFree(PathOf(sim)));
    EXPECT_EQ(screen.pictures.back(), false);
}

// Each scripted fault makes Connect fail with its own result text and no error message. The same
// state and screen serve every case, so each case must also leave the link disconnected and the
// port free for the next one.
TEST_F(ScaleOnPtyTest, EveryScriptedFaultEndsWithItsResultAndAFreePort) {
    struct Case {
        const char* fault;
        const char* result;
    };
    const Case cases[] = {
        {"silence", "Нет связи (тайм-аут)"},          {"wrong-state", "Нет связи (состояние 6)"},
        {"short-answer", "Нет связи (тайм-аут)"},     {"bad-check", "Нет связи (запрос веса)"},
        {"wrong-command", "Нет связи (запрос веса)"}, {"late", "Нет связи (тайм-аут)"},
        {"garbage", "Нет связи (запрос веса)"},
    };
    for (const auto& c : cases) {
        ScaleSimulator sim({"--fault", c.fault});
        // The screen is shared across cases, so errors are cleared each time; result is
        // overwritten by every attempt anyway.
        screen.errors.clear();
        EXPECT_FALSE(state.Connect(Pos2mSettings(PathOf(sim)), screen)) << c.fault;
        EXPECT_EQ(screen.result, c.result) << c.fault;
        EXPECT_TRUE(screen.errors.isEmpty()) << c.fault;
        EXPECT_FALSE(state.ScaleConnected());
        EXPECT_TRUE(PortFree(PathOf(sim))) << c.fault;
    }
}

TEST_F(ScaleOnPtyTest, ANegativeWeightStillConnects) {
    ScaleSimulator sim({"--fault", "negative"});
    // Connect gives back the grams read, so -1234 is both the return value and proof that a
    // negative reading does not refuse the connection.
    EXPECT_EQ(state.Connect(Pos2mSettings(PathOf(sim)), screen), -1234);
    EXPECT_TRUE(state.ScaleConnected());
}

// A receipt with a weight good, a piece good and a free-price row.
class WeighRowTest : public ScaleOnPtyTest {
protected:
    // Row indices come from AddPosition. The rows are a weight good "W" at 150.00 with quantity 1,
    // a piece good "P" at 40.00 with quantity 2, and a free-price row with no kind.
    WeighRowTest() {
        weightRow = Add("W", "150.00", "1");
        pieceRow = Add("P", "40.00", "2");
        freeRow = Add("", "99.90", "1");
    }
    int Add(const QString& kind, const QString& price, const QString& quantity) {
        orkal::sale::NewPosition p;
        // Goods with a kind get ids 1, 2 in order; the free-price row keeps an empty good id.
        p.goodId = kind.isEmpty() ? QString() : QString::number(++m_id);
        p.kind = kind;
        p.name = "Товар " + kind;
        p.price = price;
        p.quantity = quantity;
        return receipt.AddPosition(p);
    }
    // A failed ASSERT here only returns from this helper, not from the calling test.
    void ConnectTo(const ScaleSimulator& sim) {
        ASSERT_TRUE(state.Connect(Pos2mSettings(PathOf(sim)), screen));
    }
    QString Quantity(int row) const { return receipt.Cell(row, orkal::sale::kColQuantity); }
    QString Sum(int row) const { return receipt.Cell(row, orkal::sale::kColSum); }

    orkal::sale::SalesScreenState screenState;
    // The receipt is built from screenState, so screenState must stay declared above it.
    orkal::sale::ReceiptModel receipt{screenState};
    int weightRow = 0, pieceRow = 0, freeRow = 0;
    int m_id = 0;
};

// Weighing writes grams / 1000 with three decimals into the current row and recalculates its sum.
// It works on the free-price row as well as the weight good, and the link stays connected after a
// successful weighing.
TEST_F(WeighRowTest, WeightAndFreePriceRowsTakeTheWeightWithThreeDecimals) {
    ScaleSimulator sim;
    ConnectTo(sim);
    sim.SetWeight(1234);
    receipt.SetCurrentRow(weightRow);
    EXPECT_TRUE(WeighCurrentRow(state, receipt));
    EXPECT_EQ(Quantity(weightRow), "1.234");
    EXPECT_EQ(Sum(weightRow), "185.10"); // 150.00 × 1.234 recalculated
    sim.SetWeight(50);
    receipt.SetCurrentRow(freeRow);
    EXPECT_TRUE(WeighCurrentRow(state, receipt));
    EXPECT_EQ(Quantity(freeRow), "0.050");
    EXPECT_EQ(Sum(freeRow), "5.00"); // 99.90 × 0.05 = 4.995, half up
    EXPECT_TRUE(state.ScaleConnected());
}

// A piece good, an empty scale, a negative reading and 40000 g are all refused. The quantity stays
// as it was and the link stays up, because a refused weight is not a failed exchange.
TEST_F(WeighRowTest, RowsThatTakeNoWeightStayAsTheyWere) {
    ScaleSimulator sim;
    ConnectTo(sim);
    struct Case {
        const char* what;
        int grams;
        std::function<int()> row;
    };
    // The row lambdas read the fixture's indices when each case runs.
    const Case cases[] = {
        {"piece good", 1234, [&] { return pieceRow; }},
        {"empty scale", 0, [&] { return weightRow; }},
        {"minus weight", -20, [&] { return weightRow; }},
        {"above 32767 g reads negative", 40000, [&] { return weightRow; }},
    };
    for (const auto& c : cases) {
        sim.SetWeight(c.grams);
        const int row = c.row();
        receipt.SetCurrentRow(row);
        const QString before = Quantity(row);
        EXPECT_FALSE(WeighCurrentRow(state, receipt)) << c.what;
        EXPECT_EQ(Quantity(row), before) << c.what;
        EXPECT_TRUE(state.ScaleConnected()) << c.what;
    }
    // An annulled row is not active.
    receipt.SetCell(weightRow, orkal::sale::kColStatus, "D");
    receipt.SetCurrentRow(weightRow);
    sim.SetWeight(700);
    EXPECT_FALSE(WeighCurrentRow(state, receipt));
    // 1.000 is the quantity the weight row was added with.
    EXPECT_EQ(Quantity(weightRow), "1.000");
}

TEST_F(WeighRowTest, NothingHappensWhileDisconnected) {
    // Connect is never called, so the running simulator is irrelevant: the state is disconnected
    // and the row stays at its added quantity.
    ScaleSimulator sim;
    receipt.SetCurrentRow(weightRow);
    EXPECT_FALSE(WeighCurrentRow(state, receipt));
    EXPECT_EQ(Quantity(weightRow), "1.000");
}

// Weighing a row clears its sum discount to kind "N" with an empty value, so 2000 g gives the
// plain 150.00 × 2.000 = 300.00.
TEST_F(WeighRowTest, SumDiscountsGiveWayToTheWeight) {
    ScaleSimulator sim({"--weight", "2000"});
    ConnectTo(sim);
    receipt.SetPositionDiscount(weightRow, "S", "10.00");
    receipt.RecalculateReceipt();
    ASSERT_EQ(receipt.PositionDiscountKind(weightRow), "S");
    receipt.SetCurrentRow(weightRow);
    EXPECT_TRUE(WeighCurrentRow(state, receipt));
    EXPECT_EQ(receipt.PositionDiscountKind(weightRow), "N");
    EXPECT_EQ(receipt.Side(weightRow, orkal::sale::kSlotDiscountValue), "");
    EXPECT_EQ(Sum(weightRow), "300.00");

    // Weighing also clears a receipt sum discount and turns position discounts back on.
    receipt.SetReceiptDiscount("S", "5.00");
    receipt.SetPositionDiscountEnabled(false);
    receipt.RecalculateReceipt();
    sim.SetWeight(1000);
    receipt.SetCurrentRow(freeRow);
    EXPECT_TRUE(WeighCurrentRow(state, receipt));
    EXPECT_EQ(receipt.ReceiptDiscountKind(), "N");
    EXPECT_EQ(receipt.Side(0, orkal::sale::kSlotReceiptDiscountValue), "");
    EXPECT_TRUE(receipt.PositionDiscountEnabled());
}

TEST_F(WeighRowTest, AFailedWeighingDisconnectsSilentlyAndFreesThePort) {
    for (const char* fault : {"silence", "bad-check", "garbage", "wrong-state"}) {
        // With --fault-from 2 the connect still succeeds, as ConnectTo asserts, and the weighing
        // that follows is the exchange that fails.
        ScaleSimulator sim({"--fault", fault, "--fault-from", "2"});
        ConnectTo(sim);
        screen.errors.clear();
        receipt.SetCurrentRow(weightRow);
        // A failed weighing drops the link, shows the disconnected picture and frees the port, but
        // shows no error and leaves the quantity untouched.
        EXPECT_FALSE(WeighCurrentRow(state, receipt)) << fault;
        EXPECT_FALSE(state.ScaleConnected()) << fault;
        EXPECT_EQ(screen.pictures.back(), false);
        EXPECT_TRUE(screen.errors.isEmpty());
        EXPECT_EQ(Quantity(weightRow), "1.000");
        EXPECT_TRUE(PortFree(PathOf(sim))) << fault;
    }
}

} // namespace
