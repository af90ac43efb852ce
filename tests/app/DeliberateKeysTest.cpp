// A box that pops up on a scan is not dismissed by keys the person did not mean for it: keys in
// its first 300 ms, and the Enter that ends the next scan's burst.
#include "platform/DeliberateKeys.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using orkal::platform::DeliberateKeys;

namespace {

struct Box {
    qint64 now = 1000;
    QDialog dialog;
    QPushButton* ok = new QPushButton("OK", &dialog);
    int clicks = 0;
    Box() {
        (new QVBoxLayout(&dialog))->addWidget(ok);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, [this] { ++clicks; });
        new DeliberateKeys(&dialog, [this] { return now; });
        dialog.show();
        ok->setFocus();
    }
    void Key(qint64 at, Qt::Key key) {
        now = at;
        QTest::keyClick(ok, key);
    }
    void Type(qint64 at, char c) {
        now = at;
        QTest::keyClick(ok, c);
    }
};

TEST(DeliberateKeys, KeysRightAfterTheBoxAppearsAreIgnored) {
    Box box;
    box.Key(1100, Qt::Key_Return);
    box.Key(1250, Qt::Key_Space);
    EXPECT_EQ(box.clicks, 0);
    EXPECT_TRUE(box.dialog.isVisible());
    box.Key(1400, Qt::Key_Return);
    EXPECT_EQ(box.clicks, 1);
}

TEST(DeliberateKeys, TheEnterEndingAScanBurstIsIgnoredAPersonsEnterIsTaken) {
    Box box;
    // A scanner: characters 5 ms apart, Enter right behind them.
    qint64 t = 2000;
    for (char c : QByteArray("4600000000012"))
        box.Type(t += 5, c);
    box.Key(t += 5, Qt::Key_Return);
    box.Key(t += 20, Qt::Key_Space);
    EXPECT_EQ(box.clicks, 0);
    // The letters of a scan never click a button by its mnemonic either.
    box.ok->setText("&OK");
    box.Type(t += 5, 'o');
    EXPECT_EQ(box.clicks, 0);
    // A person reads the box and presses Enter.
    box.Key(t += 800, Qt::Key_Return);
    EXPECT_EQ(box.clicks, 1);
}

} // namespace
