/*
 * Provides the shared base for the receipt model tests. RecordingHooks counts or records each hook
 * call the model makes, and it answers marked-unit queries from fields that a test sets
 * beforehand. ReceiptFixture builds a model over a fresh screen state, wires those hooks into it
 * and collects every notice instead of showing it. Tests add positions through Add, read rows back
 * as price, quantity, sum and discount cells, and inspect the collected notices.
 */
#pragma once

#include "sale/ReceiptModel.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

// Makes gtest print QString values in failure messages as quoted UTF-8 text.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace orkal::testing {

// Marked units and the held driver session as a later subsystem will report them, recorded.
struct RecordingHooks : sale::ReceiptHooks {
    void ReleaseMarkedUnits(const QString& goodId) override { released << goodId; }
    void PositionRemoved() override { ++removals; }
    void ReceiptCleared() override { ++clears; }
    void ForgetMarkedUnits() override { ++forgets; }
    sale::MarkedUnitsSummary MarkedUnitsOf(const QString&) const override { return units; }
    bool HasUnitWithSerial(const QString&) const override { return withSerial; }
    void ChangeMarkedQuantity(int markType, const QString& name, const QString& id, int rows) override {
        // Each request is kept as one bar-joined string of mark type, name, id and row count, so a
        // test can compare it whole.
        markedDialog << QString("%1|%2|%3|%4").arg(markType).arg(name, id).arg(rows);
    }
    QStringList released, markedDialog;
    int removals = 0, clears = 0, forgets = 0;
    sale::MarkedUnitsSummary units;
    bool withSerial = false;
};

// A receipt whose messages are recorded instead of shown.
class ReceiptFixture : public ::testing::Test {
protected:
    struct Notice {
        sale::NoticeKind kind;
        QString caption, text;
    };

    // The hooks and the sink are set before any test body runs, so no hook call or message goes
    // unrecorded.
    ReceiptFixture() {
        model.SetHooks(&hooks);
        model.SetNoticeSink([this](sale::NoticeKind kind, const QString& caption, const QString& text) {
            notices.push_back({kind, caption, text});
        });
    }

    // A position of good number n (its id is n).
    int Add(const QString& price, const QString& quantity, const QString& kind = "P", int id = 0) {
        sale::NewPosition p;
        // An id of 0 takes the next running number, starting at 101; an explicit id does not
        // advance the counter.
        p.goodId = QString::number(id ? id : ++m_nextId);
        p.name = "Товар " + p.goodId;
        p.kind = kind;
        p.price = price;
        p.quantity = quantity;
        return model.AddPosition(p);
    }

    // Price, quantity, sum and discount cells of a row.
    QStringList Line(int row) const {
        return {model.Cell(row, sale::kColPrice), model.Cell(row, sale::kColQuantity),
                model.Cell(row, sale::kColSum), model.Cell(row, sale::kColDiscount)};
    }

    QStringList NoticeTexts() const {
        QStringList out;
        for (const auto& n : notices)
            out << n.text;
        return out;
    }

    // Declared before model, which is built from it, so member order makes screen exist first.
    sale::SalesScreenState screen;
    sale::ReceiptModel model{screen};
    RecordingHooks hooks;
    std::vector<Notice> notices;

private:
    int m_nextId = 100;
};

} // namespace orkal::testing
