/*
 * Tests how the active keyboard layout is read: picking a group's code out of an XKB symbols name,
 * mapping codes to Latin, Cyrillic or Other, replacing the reader with a test double, and the
 * fallback when no display opens. A live test starts an X server through XDisplay, sets layouts
 * with setxkbmap as a user would and switches the locked group through Xlib. ReadXkbLayout is then
 * expected to follow each change.
 */
#include "platform/KeyboardLayout.h"

#include "support/XDisplay.h"

#include <QProcess>
#include <gtest/gtest.h>

// Last: Xlib defines macros such as None and Bool.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

using orkal::platform::KeyboardLayout;
using orkal::testing::XDisplay;
namespace platform = orkal::platform;

TEST(KeyboardLayout, GroupCodesOfAnXkbSymbolsName) {
    struct Case {
        const char* symbols;
        int group;
        const char* code;
    } cases[] = {
        {"pc+us+inet(evdev)", 0, "us"},
        {"pc+us+inet(evdev)", 1, ""},
        {"pc+us+ru:2+inet(evdev)+group(alt_shift_toggle)", 0, "us"},
        {"pc+us+ru:2+inet(evdev)+group(alt_shift_toggle)", 1, "ru"},
        {"pc+ru+us:2+inet(evdev)", 0, "ru"},
        {"pc+us(intl)+ru(phonetic):2+de:3+inet(evdev)", 2, "de"},
        {"pc+us(intl)+ru(phonetic):2", 1, "ru(phonetic)"},
        {"", 0, ""},
    };
    // Groups count from 0 and ":N" marks group N−1: "ru:2" is group 1, "de:3" group 2, an
    // unsuffixed layout group 0; a group not named, or an empty string, gives "".
    for (const auto& c : cases)
        EXPECT_EQ(platform::XkbGroupCode(c.symbols, c.group), QString(c.code)) << c.symbols << " " << c.group;

    // A variant in parentheses keeps its family: "us(intl)" is Latin, "ru(phonetic)" Cyrillic; any
    // other code is Other.
    EXPECT_EQ(platform::LayoutOfXkbCode("us"), KeyboardLayout::Latin);
    EXPECT_EQ(platform::LayoutOfXkbCode("us(intl)"), KeyboardLayout::Latin);
    EXPECT_EQ(platform::LayoutOfXkbCode("ru(phonetic)"), KeyboardLayout::Cyrillic);
    EXPECT_EQ(platform::LayoutOfXkbCode("de"), KeyboardLayout::Other);
}

TEST(KeyboardLayout, TheTestDoubleStandsInForTheReader) {
    platform::SetKeyboardLayoutReader([] { return KeyboardLayout::Cyrillic; });
    EXPECT_EQ(platform::CurrentKeyboardLayout(), KeyboardLayout::Cyrillic);
    platform::SetKeyboardLayoutReader([] { return KeyboardLayout::Other; });
    EXPECT_EQ(platform::CurrentKeyboardLayout(), KeyboardLayout::Other);
    // An empty reader is set at the end so the double does not outlive this test.
    platform::SetKeyboardLayoutReader({});
}

TEST(KeyboardLayout, NoDisplayReadsAsLatin) {
    // ":4093" names a display with no server behind it, and the reader falls back to Latin.
    EXPECT_EQ(platform::ReadXkbLayout(":4093"), KeyboardLayout::Latin);
}

// The layout the X server's keyboard has, set as a user would with setxkbmap; the locked group
// switched as the group key does.
TEST(KeyboardLayout, ReadsTheActiveLayoutOfTheXServer) {
    XDisplay display;
    ASSERT_TRUE(display.IsRunning()) << display.Problem().toStdString();
    const QProcessEnvironment env = display.Environment(QProcessEnvironment::systemEnvironment());
    // XAUTHORITY is also set in this process so ReadXkbLayout and XOpenDisplay here can reach the
    // test server, not only the child processes.
    qputenv("XAUTHORITY", env.value("XAUTHORITY").toLocal8Bit());
    auto run = [&](const QString& program, const QStringList& arguments) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, arguments);
        // A run succeeds only if it ends within 10 seconds with a normal exit and code 0.
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    const QByteArray name = display.Name().toLocal8Bit();
    struct Case {
        const char* layouts;
        KeyboardLayout expected;
    } cases[] = {
        {"us", KeyboardLayout::Latin},
        {"ru", KeyboardLayout::Cyrillic},
        {"de", KeyboardLayout::Other},
        {"us,ru", KeyboardLayout::Latin},
    };
    for (const auto& c : cases) {
        // "us,ru" reads Latin because group 0 is active after setxkbmap.
        ASSERT_TRUE(run("setxkbmap", {"-layout", c.layouts})) << c.layouts;
        EXPECT_EQ(platform::ReadXkbLayout(name), c.expected) << c.layouts;
    }
    Display* x = XOpenDisplay(name.constData());
    ASSERT_NE(x, nullptr);
    // Locking group 1 picks ru in the "us,ru" layout left by the last case, so the case order
    // matters; XSync makes the server apply it before the next read.
    ASSERT_TRUE(XkbLockGroup(x, XkbUseCoreKbd, 1));
    XSync(x, False);
    EXPECT_EQ(platform::ReadXkbLayout(name), KeyboardLayout::Cyrillic) << "second group of us,ru";
    ASSERT_TRUE(XkbLockGroup(x, XkbUseCoreKbd, 0));
    XSync(x, False);
    EXPECT_EQ(platform::ReadXkbLayout(name), KeyboardLayout::Latin) << "back to the first group";
    XCloseDisplay(x);
}
