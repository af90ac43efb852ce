/*
 * A recorder for scale tests that keeps each error, the last connect result and each connected
 * picture shown, plus pos2m settings that default to 9600 baud and timeout 25.
 */
#pragma once

#include "scales/ScaleLink.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace orkal::testing {

// What a connection attempt showed, and the scale picture.
struct RecordingScaleScreen : scales::ConnectScreen, scales::ScaleIndicator {
    void ShowError(const QString& text) override { errors << text; }
    void SetConnectResult(const QString& text) override { result = text; }
    void ShowScaleConnected(bool connected) override { pictures << connected; }
    QStringList errors;
    // Starts as "untouched" so a test can tell whether any connect result was set at all.
    QString result = "untouched";
    QList<bool> pictures;
};

inline scales::ScaleSettings Pos2mSettings(const QString& port, const QString& baud = "9600",
                                           const QString& timeout = "25") {
    return {scales::kProtocolPos2m, port, baud, timeout};
}

} // namespace orkal::testing
