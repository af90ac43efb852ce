// Every check and port step of a connection, with a link that fails where a case says: the
// failures a real line rarely shows (settings that will not stick, a purge or a write refused).

#include "ScaleTestSupport.h"

#include <deque>
#include <vector>

using namespace orkal::scales;
using orkal::testing::Pos2mSettings;
using orkal::testing::RecordingScaleScreen;

namespace {

// Names the one step at which the scripted link reports failure; Nothing lets every step succeed.
enum class FailAt {
    Nothing,
    Open,
    ReadLine,
    WriteLine,
    ReadTimeouts,
    WriteTimeouts,
    Purge,
    SendEnq,
    SendRequest,
    Read
};

// An in-memory serial link: writing the one-byte enquiry queues enqReply, writing a valid weight
// request queues answer, and reads take bytes from the front of the queue. It records the device,
// the baud rate, the interval and the number of closes so the tests can check what the connection
// did with the port.
struct ScriptedLink : SerialLink {
    FailAt failAt = FailAt::Nothing;
    // The default enquiry reply is the one the connection accepts before it asks for the weight;
    // in the wrong-answer cases the replies 0x06 and 0xFF end the attempt with that state number
    // in the result field.
    std::vector<std::uint8_t> enqReply{kNak};
    std::vector<std::uint8_t> answer;
    std::deque<std::uint8_t> incoming;
    bool open = false;
    int closes = 0;
    QString openedDevice;
    int baud = 0, interval = 0;

    // The device is recorded even when opening fails, so an empty openedDevice proves that no port
    // was tried at all.
    bool Open(const QString& device) override {
        openedDevice = device;
        open = failAt != FailAt::Open;
        return open;
    }
    bool IsOpen() const override { return open; }
    // Only a close of an open link is counted, so a failed Open adds no close.
    void Close() override {
        if (open)
            ++closes;
        open = false;
    }
    bool ReadLineSettings() override { return failAt != FailAt::ReadLine; }
    bool WriteLineSettings(int b) override {
        baud = b;
        return failAt != FailAt::WriteLine;
    }
    bool ReadTimeouts() override { return failAt != FailAt::ReadTimeouts; }
    bool WriteTimeouts(int ms) override {
        interval = ms;
        return failAt != FailAt::WriteTimeouts;
    }
    // Pending bytes are dropped even when the purge is reported as failing.
    bool Purge() override {
        incoming.clear();
        return failAt != FailAt::Purge;
    }
    // Any write that is neither the enquiry byte nor a request IsWeightRequest accepts fails, so a
    // malformed request shows up as a send error.
    bool Write(const std::uint8_t* data, std::size_t size) override {
        if (size == 1 && data[0] == kEnq) {
            if (failAt == FailAt::SendEnq)
                return false;
            incoming.insert(incoming.end(), enqReply.begin(), enqReply.end());
            return true;
        }
        if (failAt == FailAt::SendRequest || !IsWeightRequest({data, size}))
            return false;
        incoming.insert(incoming.end(), answer.begin(), answer.end());
        return true;
    }
    // Reports every queued byte whatever count and wait are asked for; with nothing queued it
    // returns 0, which the cases below turn into a time-out result.
    int WaitForBytes(std::size_t, int) override { return int(incoming.size()); }
    // Fails unless all the requested bytes are queued, and in that case takes none of them.
    bool Read(std::uint8_t* data, std::size_t size) override {
        if (failAt == FailAt::Read || incoming.size() < size)
            return false;
        for (std::size_t i = 0; i < size; ++i) {
            data[i] = incoming.front();
            incoming.pop_front();
        }
        return true;
    }
};

class ConnectStepsTest : public ::testing::Test {
protected:
    // The indicator is the recording screen, and every weight request is answered with 1234 g
    // unless a test replaces the answer.
    ConnectStepsTest() {
        state.SetIndicator(&screen);
        const auto a = BuildWeightAnswer(1234);
        link->answer.assign(a.begin(), a.end());
    }
    // The fixture keeps this raw pointer to script and inspect the link after the factory has
    // handed it to the state inside a unique_ptr.
    ScriptedLink* link = new ScriptedLink;
    // link is declared before state, so the pointer already exists when the state is built.
    ScaleLinkState state{[this] { return std::unique_ptr<SerialLink>(link); }};
    RecordingScaleScreen screen;
};

struct InputCase {
    ScaleSettings settings;
    const char* error;
};

// The checks run protocol, port, baud rate, time-out, and each case stops at the first failure
// with exactly one error. A port of blanks counts as missing, and a time-out of 0, -5, 1000 or
// "2x" is refused. Every case clears the old result and opens no port.
TEST_F(ConnectStepsTest, InputChecksComeFirstInOrderAndTouchNoPort) {
    const InputCase cases[] = {
        {{std::nullopt, "", "", ""}, "Укажите протокол обмена."},
        {{2, "  ", "9600", "25"}, "Не указан порт."},
        {{2, "COM1", "", "25"}, "Не указана скорость передачи данных."},
        {{2, "COM1", "9600", ""}, "Не указано или указано некорректное значение тайм-аута."},
        {{2, "COM1", "9600", "0"}, "Не указано или указано некорректное значение тайм-аута."},
        {{2, "COM1", "9600", "-5"}, "Не указано или указано некорректное значение тайм-аута."},
        {{2, "COM1", "9600", "1000"}, "Не указано или указано некорректное значение тайм-аута."},
        {{2, "COM1", "9600", "2x"}, "Не указано или указано некорректное значение тайм-аута."},
    };
    for (const auto& c : cases) {
        screen.errors.clear();
        screen.result = "old";
        EXPECT_FALSE(state.Connect(c.settings, screen));
        EXPECT_EQ(screen.errors, QStringList{c.error}) << c.error;
        EXPECT_EQ(screen.result, "") << "the result field is cleared first";
        EXPECT_TRUE(link->openedDevice.isEmpty());
    }
}

TEST_F(ConnectStepsTest, UnsupportedProtocolDisconnectsAConnectedScaleFirst) {
    // A successful Connect returns the weight read, here the 1234 g the fixture's link answers
    // with.
    ASSERT_EQ(state.Connect(Pos2mSettings("COM3"), screen), 1234);
    ASSERT_TRUE(state.ScaleConnected());
    // Protocol 0 fails, and the scale that was connected is disconnected: the port is closed and
    // the last indicator picture is false.
    EXPECT_FALSE(state.Connect({0, "COM3", "9600", "25"}, screen));
    EXPECT_EQ(screen.errors,
              QStringList{"Указанный протокол обмена не поддерживается\r\nэтим релизом программы."});
    EXPECT_FALSE(state.ScaleConnected());
    EXPECT_FALSE(link->open);
    EXPECT_EQ(screen.pictures.back(), false);
}

struct StepCase {
    FailAt failAt;
    QString baud;
    const char* error;  // box, empty for none
    const char* result; // result field
};

// The cases follow the order of the port steps. A baud rate of 9601 or "fast" is refused with its
// own box, and only a port that did not open shows a result text besides the box.
TEST_F(ConnectStepsTest, EachPortStepFailureShowsItsTextAndClosesThePort) {
    const StepCase dialog[] = {
        {FailAt::Open, "9600",
         "Указанный порт не открылся.\r\nВозможно, такой порт не существует\r\nили занят другим "
         "приложением/устройством.",
         "Нет связи"},
        {FailAt::ReadLine, "9600", "Ошибка чтения настроек порта.", ""},
        {FailAt::Nothing, "9601", "Ошибка:\r\n''Некорректное значение скорости передачи данных''.", ""},
        {FailAt::Nothing, "fast", "Ошибка:\r\n''Некорректное значение скорости передачи данных''.", ""},
        {FailAt::WriteLine, "9600", "Ошибка записи настроек порта.", ""},
        {FailAt::ReadTimeouts, "9600", "Ошибка при чтении параметров порта.\r\n(параметр ''тайм-ауты'')", ""},
        {FailAt::WriteTimeouts, "9600", "Ошибка при установке параметров порта.\r\n(параметр ''тайм-ауты'')",
         ""},
        {FailAt::Purge, "9600", "Ошибка при инициализации порта.", ""},
        {FailAt::SendEnq, "9600", "Ошибка при передаче данных в порт.\r\n(запрос состояния)", ""},
        {FailAt::Read, "9600", "Ошибка чтения данных из порта.\r\n(запрос состояния)", ""},
        {FailAt::SendRequest, "9600", "Ошибка при передаче данных в порт.\r\n(запрос веса)", ""},
    };
    for (const auto& c : dialog) {
        link->failAt = c.failAt;
        screen.errors.clear();
        const int closes = link->closes;
        EXPECT_FALSE(state.Connect(Pos2mSettings("COM3", c.baud), screen)) << c.error;
        EXPECT_EQ(screen.errors, QStringList{c.error});
        EXPECT_EQ(screen.result, c.result) << c.error;
        EXPECT_FALSE(link->open) << c.error;
        // A failed Open leaves nothing open, so only the other steps must add exactly one close.
        if (c.failAt != FailAt::Open) {
            EXPECT_EQ(link->closes, closes + 1) << c.error;
        }
        EXPECT_FALSE(state.ScaleConnected());
    }
}

// The settings check reaches the same kinds of failure but shows its own box texts, and it also
// refuses a baud rate of 300.
TEST_F(ConnectStepsTest, TheSettingsCheckWordsTheSameStepsItsOwnWay) {
    const StepCase check[] = {
        {FailAt::Open, "9600",
         "Указанный Вами порт не открылся.\r\nВозможно, такой порт не существует\r\nили занят другим "
         "устройством.",
         "Нет связи"},
        {FailAt::Nothing, "300", "Некорректное значение скорости.", ""},
        {FailAt::ReadLine, "9600", "Ошибка при настройке параметров порта.", ""},
        {FailAt::WriteLine, "9600", "Ошибка при настройке порта.", ""},
        {FailAt::WriteTimeouts, "9600", "Ошибка при установке параметров порта.\r\n(параметр ''Тайм-аут'')",
         ""},
        {FailAt::Purge, "9600", "Ошибка при инициализации порта.", ""},
        {FailAt::SendRequest, "9600", "Ошибка при передаче данных в порт.", ""},
        {FailAt::Read, "9600", "Ошибка чтения данных из порта.", ""},
    };
    for (const auto& c : check) {
        link->failAt = c.failAt;
        screen.errors.clear();
        EXPECT_FALSE(CheckScaleConnection(state, Pos2mSettings("COM3", c.baud), screen)) << c.error;
        EXPECT_EQ(screen.errors, QStringList{c.error});
        EXPECT_EQ(screen.result, c.result) << c.error;
        EXPECT_FALSE(link->open);
    }
}

// Wrong or missing replies show no box and only fill the result field; the settings check, run
// right after on the same link, shows only the plain no-link text for every case.
TEST_F(ConnectStepsTest, WrongAnswersOnlyFillTheResultField) {
    struct Case {
        std::vector<std::uint8_t> enqReply, answer;
        const char* dialog;
    };
    auto bad = BuildWeightAnswer(1234);
    // Flipping the lowest bit of byte 14, the check byte at the end of the 15-byte answer, keeps
    // the weight bytes intact but makes the answer fail its check.
    bad[14] ^= 1;
    const Case cases[] = {
        {{}, {}, "Нет связи (тайм-аут)"},
        {{0x06}, {}, "Нет связи (состояние 6)"},
        {{0xFF}, {}, "Нет связи (состояние 255)"},
        {{kNak}, {0x02, 0x0B}, "Нет связи (тайм-аут)"},
        {{kNak}, {bad.begin(), bad.end()}, "Нет связи (запрос веса)"},
    };
    for (const auto& c : cases) {
        link->enqReply = c.enqReply;
        link->answer = c.answer;
        screen.errors.clear();
        EXPECT_FALSE(state.Connect(Pos2mSettings("COM3"), screen));
        EXPECT_EQ(screen.result, c.dialog);
        EXPECT_TRUE(screen.errors.isEmpty()) << c.dialog;
        EXPECT_FALSE(link->open);
        EXPECT_FALSE(CheckScaleConnection(state, Pos2mSettings("COM3"), screen));
        EXPECT_EQ(screen.result, "Нет связи");
    }
}

TEST_F(ConnectStepsTest, SuccessKeepsTheValuesInUse) {
    // The blanks around " COM3 " are trimmed before the name is mapped, so the link opens
    // /dev/ttyS2 while InUse keeps the name COM3 as typed without blanks.
    ASSERT_TRUE(CheckScaleConnection(state, Pos2mSettings(" COM3 ", "19200", "100"), screen));
    EXPECT_EQ(screen.result, " Есть соединение. Вес 1.234 кг");
    EXPECT_TRUE(screen.errors.isEmpty());
    EXPECT_EQ(link->openedDevice, "/dev/ttyS2");
    EXPECT_EQ(link->baud, 19200);
    EXPECT_EQ(link->interval, 100);
    EXPECT_TRUE(state.ScaleConnected());
    EXPECT_EQ(screen.pictures.back(), true);
    const ScaleSettings inUse = state.InUse();
    EXPECT_EQ(inUse.protocol, 2);
    EXPECT_EQ(inUse.port, "COM3");
    EXPECT_EQ(inUse.baudRate, "19200");
    EXPECT_EQ(inUse.timeout, "100");
}

// In these cases only protocol "2" is kept and every other stored protocol becomes 0; a time-out
// that is empty, not a number or outside 25..255 becomes "25".
TEST(ScaleSettingsTest, StoredValuesWithTheTimeoutKeptInRange) {
    struct Case {
        QString protocol, timeout;
        int shownProtocol;
        const char* shownTimeout;
    };
    const Case cases[] = {
        {"2", "100", 2, "100"}, {"2", "255", 2, "255"}, {"", "256", 0, "25"},
        {"0", "24", 0, "25"},   {"7", "abc", 0, "25"},  {"2", "", 2, "25"},
    };
    for (const auto& c : cases) {
        // The lookup returns COM4 for ScalePort and 9600 for every other name besides the two in
        // the case.
        const auto s = StoredScaleSettings([&](const QString& name) {
            if (name == "ScaleProtocol")
                return c.protocol;
            if (name == "ScaleTimeout")
                return c.timeout;
            return name == "ScalePort" ? QString("COM4") : QString("9600");
        });
        EXPECT_EQ(s.protocol, c.shownProtocol);
        EXPECT_EQ(s.timeout, c.shownTimeout);
        EXPECT_EQ(s.port, "COM4");
        EXPECT_EQ(s.baudRate, "9600");
    }
}

// COMn maps to /dev/ttyS(n-1) without regard to case, so COM3 gives ttyS2 and com12 gives ttyS11;
// COM0 has no such number and is only put under /dev, as bare device names are. Full paths pass
// unchanged and blanks are trimmed.
TEST(ScaleDevicePathTest, NamesFromOldSettingsAndTheSystem) {
    const std::pair<const char*, const char*> cases[] = {
        {"COM1", "/dev/ttyS0"},        {"COM3", "/dev/ttyS2"},       {"com12", "/dev/ttyS11"},
        {"ttyUSB0", "/dev/ttyUSB0"},   {"/dev/pts/7", "/dev/pts/7"}, {"COM0", "/dev/COM0"},
        {" ttyACM1 ", "/dev/ttyACM1"},
    };
    for (const auto& [port, path] : cases)
        EXPECT_EQ(ScaleDevicePath(port), QString(path)) << port;
}

} // namespace
