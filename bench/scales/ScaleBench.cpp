// "ВЕС" to the row updated: one weighing of the current row against scale_pos2m, which paces its
// bytes as a 9600-baud line would (about 1 ms a byte). Prints the median and the 99th percentile.
//
// usage: bench_scale [rounds]   (default 300)

#include "sale/ReceiptModel.h"
#include "sale/SalesScreenState.h"
#include "scales/ScaleLink.h"
#include "scales/ScaleSimulator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace orkal;

namespace {

// Keeps the run headless by sending errors, and any non-empty connect result, to stderr instead of
// a window.
struct NoScreen final : scales::ConnectScreen {
    void ShowError(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void SetConnectResult(const QString& text) override {
        if (!text.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(text));
    }
};

} // namespace

int main(int argc, char** argv) {
    // The simulator is built beside this program.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    setenv("ORKAL_BIN_DIR", self.c_str(), 0);
    // The first argument gives the rounds, at least 1; a value atoi cannot read yields 0 and so
    // becomes 1.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    testing::ScaleSimulator sim({"--baud", "9600"});
    scales::ScaleLinkState state;
    NoScreen screen;
    if (!state.Connect({scales::kProtocolPos2m, QString::fromStdString(sim.DevicePath()), "9600", "25"},
                       screen)) {
        std::fprintf(stderr, "bench_scale: the simulator did not connect\n");
        return 1;
    }
    // A single position made current, so that each weighing has one known row to write its
    // quantity into.
    sale::SalesScreenState screenState;
    sale::ReceiptModel receipt(screenState);
    sale::NewPosition p;
    p.goodId = "1";
    p.kind = "W";
    p.name = "Сыр";
    p.price = "899.90";
    const int row = receipt.AddPosition(p);
    receipt.SetCurrentRow(row);

    std::vector<double> ms;
    ms.reserve(size_t(rounds));
    for (int i = 0; i < rounds; ++i) {
        // Weights run from 1000 to 1499 g and wrap around (i = 500 gives 1000 again). Consecutive
        // rounds always differ, so each weighing must change the row.
        const int grams = 1000 + i % 500;
        sim.SetWeight(grams);
        const auto start = std::chrono::steady_clock::now();
        const bool changed = scales::WeighCurrentRow(state, receipt);
        const auto end = std::chrono::steady_clock::now();
        // A round passes only when WeighCurrentRow reports a change and the quantity cell holds
        // exactly the kilogram text for the weight set.
        if (!changed || receipt.Cell(row, sale::kColQuantity) != scales::KilogramText(grams)) {
            std::fprintf(stderr, "bench_scale: round %d did not update the row\n", i);
            return 1;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    // The p99 index is floor(size × 0.99) capped at the last element: 300 rounds give index 297.
    const double p99 = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
    std::printf("bench_scale: %d weighings at 9600 baud: median %.2f ms, p99 %.2f ms, max %.2f ms\n", rounds,
                median, p99, ms.back());
    return 0;
}
