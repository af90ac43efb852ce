#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace orkal::scales {

// The POS2-M exchange: ENQ, the scale's NAK, then a framed weight request and its 15-byte answer.
inline constexpr std::uint8_t kEnq = 0x05;
inline constexpr std::uint8_t kNak = 0x15;
inline constexpr std::uint8_t kStx = 0x02;
inline constexpr std::uint8_t kGetWeight = 0x3A;
inline constexpr int kProtocolPos2m = 2;
// The scale's access password; a constant of the protocol, not a setting.
inline constexpr const char* kScalePassword = "8264";

inline constexpr std::size_t kRequestSize = 8;
inline constexpr std::size_t kAnswerSize = 15;
using WeightRequestBytes = std::array<std::uint8_t, kRequestSize>;
using WeightAnswerBytes = std::array<std::uint8_t, kAnswerSize>;

// XOR of the bytes given (a message from its length byte up to the byte before its check byte).
std::uint8_t CheckByte(std::span<const std::uint8_t> bytes);

// STX, length 5, command 3A, the four password digits, check byte.
WeightRequestBytes WeightRequest();

// True when bytes is a well-formed weight request (what the scale side checks).
bool IsWeightRequest(std::span<const std::uint8_t> bytes);

// The weight in grams of an answer whose command byte is 3A and whose check byte is right;
// nullopt otherwise. Grams are signed 16-bit, low byte first, so 32768 g and more read negative.
std::optional<int> ParseWeightAnswer(std::span<const std::uint8_t> answer);

// An answer as a scale sends it (the first byte is not examined by the reader; a scale sends
// its own NAK there). Used by the simulator and tests.
WeightAnswerBytes BuildWeightAnswer(std::int16_t grams, std::uint8_t command = kGetWeight);

// Grams as kilograms with three decimals and a point: 1234 → "1.234", -5 → "-0.005".
QString KilogramText(int grams);

} // namespace orkal::scales
