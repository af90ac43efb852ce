// The day log: whole lines from any thread, in the data folder, one line per event.
#include "platform/EventLog.h"

#include "support/TempFolder.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using orkal::testing::TempFolder;

TEST(EventLog, LinesFromSeveralThreadsStayWholeInTodaysFile) {
    TempFolder data;
    // The old ORKAL_DATA_DIR is kept so it can be put back once the file has been read; it is
    // restored before the count and shape checks, so a failed check does not leave it pointing at
    // the temporary folder.
    const QByteArray previous = qgetenv("ORKAL_DATA_DIR");
    qputenv("ORKAL_DATA_DIR", data.Path().toLocal8Bit());
    EXPECT_TRUE(orkal::platform::EventLogFile().startsWith(data.Path() + "/log/orkal-"));
    std::vector<std::thread> writers;
    // Four threads writing 50 events each give 200 expected lines; every event has an embedded
    // line break, so the count holds only if the log keeps each event on one line.
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                orkal::platform::LogEvent(QString("Поток %1 событие %2\nвторая строка").arg(t).arg(i));
        });
    for (auto& w : writers)
        w.join();
    QFile file(orkal::platform::EventLogFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    qputenv("ORKAL_DATA_DIR", previous);
    ASSERT_EQ(lines.size(), 200) << "a line break inside an event stays on its line";
    // Each line is a time with milliseconds, two spaces, then the event, its inner break turned
    // into a space.
    const QRegularExpression shape("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}  Поток \\d событие \\d+ вторая строка$");
    for (const QString& line : lines)
        EXPECT_TRUE(shape.match(line).hasMatch()) << line.toStdString();
}
