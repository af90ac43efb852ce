/*
 * Builds and checks the byte frames of the POS2-M weight exchange, and formats grams as kilogram
 * text. WeightRequest fills a fixed 8-byte request whose last byte is CheckByte over bytes 1..6.
 * ParseWeightAnswer accepts only a 15-byte answer with the weight command and a check byte
 * matching bytes 2..13. BuildWeightAnswer produces exactly such frames.
 */
#include "scales/Pos2m.h"

#include <algorithm>
#include <cstdlib>

namespace orkal::scales {

std::uint8_t CheckByte(std::span<const std::uint8_t> bytes) {
    std::uint8_t x = 0;
    for (std::uint8_t b : bytes)
        x ^= b;
    return x;
}

WeightRequestBytes WeightRequest() {
    WeightRequestBytes r{kStx, 0x05, kGetWeight};
    for (int i = 0; i < 4; ++i)
        r[size_t(3 + i)] = std::uint8_t(kScalePassword[i]);
    // The check covers bytes 1..6 (length, command and password); STX stays out of it.
    r[7] = CheckByte(std::span(r).subspan(1, 6));
    return r;
}

bool IsWeightRequest(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kRequestSize)
        return false;
    const auto expected = WeightRequest();
    return std::equal(bytes.begin(), bytes.end(), expected.begin());
}

std::optional<int> ParseWeightAnswer(std::span<const std::uint8_t> answer) {
    if (answer.size() != kAnswerSize)
        return std::nullopt;
    if (answer[3] != kGetWeight)
        return std::nullopt;
    if (CheckByte(answer.subspan(2, 12)) != answer[14])
        return std::nullopt;
    // Example: answer[7] 0x18 and answer[8] 0xFC give 0xFC18, which reads as -1000 g.
    return int(std::int16_t(std::uint16_t(answer[7] | (answer[8] << 8))));
}

WeightAnswerBytes BuildWeightAnswer(std::int16_t grams, std::uint8_t command) {
    WeightAnswerBytes a{};
    a[0] = kNak;
    a[1] = kStx;
    a[2] = 0x0B; // length of what follows up to the check byte
    a[3] = command;
    const auto g = std::uint16_t(grams);
    a[7] = std::uint8_t(g & 0xFF);
    a[8] = std::uint8_t(g >> 8);
    a[14] = CheckByte(std::span(a).subspan(2, 12));
    return a;
}

QString KilogramText(int grams) {
    // Sign and magnitude are split so the remainder is never negative: -1500 gives whole 1, part
    // 500 and "-1.500".
    const int whole = std::abs(grams) / 1000;
    const int part = std::abs(grams) % 1000;
    return QStringLiteral("%1%2.%3")
        .arg(grams < 0 ? QStringLiteral("-") : QString())
        .arg(whole)
        .arg(part, 3, 10, QLatin1Char('0'));
}

} // namespace orkal::scales
