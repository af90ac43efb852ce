// A goods cheque of 100 lines, from opening the project file beside the program to the PDF file
// written. Goal: a median under 500 ms over 20 runs.
#include "reports/ReportProject.h"
#include "shared/AmountInWords.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Rows follow the column order given in the header; G_ART and G_EDIZM stay empty. The price is 10
// + i × 7.25 and the sum is twice that, so i = 1 gives "17.25" and "34.50", and i = 100 gives
// "735.00" and "1470.00".
orkal::reports::ReportData HundredLines() {
    orkal::reports::ReportData data{
        {"NUMPOS", "G_CODE", "G_ART", "G_NAME", "G_PRICE", "G_SUMM", "G_COUNT", "G_EDIZM"}, {}};
    for (int i = 1; i <= 100; ++i) {
        const QString price = QString::number(10 + i * 7.25, 'f', 2);
        data.rows << QStringList{QString::number(i),
                                 QString::number(2000 + i),
                                 {},
                                 QString("Товар номер %1 с названием средней длины, %2 г").arg(i).arg(i * 10),
                                 price,
                                 QString::number((10 + i * 7.25) * 2, 'f', 2),
                                 "2",
                                 {}};
    }
    return data;
}

void GoodsChequeToPdf(benchmark::State& state) {
    // The output file is rewritten at the same path on each iteration, and the directory goes away
    // with the benchmark.
    QTemporaryDir dir;
    const orkal::reports::ReportData data = HundredLines();
    for (auto _ : state) {
        // The project is opened inside the loop, so every timed iteration includes reading the
        // project, filling the fields and writing the PDF.
        auto selected = orkal::reports::OpenReport(orkal::reports::DefaultProjectPath(), "GoodsCheck");
        if (!selected.report) {
            state.SkipWithError("no GoodsCheck report beside the program");
            return;
        }
        orkal::reports::Report& report = *selected.report;
        report.SetFont("Times New Roman");
        report.SetText("txtSupplier1S", "ИП Петрова Анна Сергеевна");
        report.SetText("txtSupplier2S", "ИНН 771234567890");
        report.SetText("txtSupplier3S", "Тел. +7 (495) 123-45-67");
        report.SetText("txtAddress", "г. Москва, ул. Садовая, д. 5");
        // These moves give the four elements fixed positions on every run, so each PDF has the
        // same layout to draw.
        report.MoveTop("Text3", 1.535);
        report.MoveTop("txtAddress", 1.535);
        report.MoveTop("Section1", 1.929);
        report.MoveTop("Region1", 2.165);
        report.SetText("txtHead", "Товарный чек № 17 от 05 марта 2024 г.");
        // Total and words are fixed text, not summed from the rows. The words are still rebuilt on
        // each iteration, so that conversion is part of the time.
        report.SetText("txtItogo", "73625.00");
        report.SetText("txtSummaWord", orkal::shared::AmountLineInWords(u"73625.00"));
        report.SetText("txtFIO", "/ Иванова А. А. /");
        report.SetData(data);
        if (!report.ExportPdf(dir.filePath("cheque.pdf"))) {
            state.SkipWithError("the PDF could not be written");
            return;
        }
    }
}
// Twenty repetitions; only the aggregates (mean, median, deviation) are printed.
BENCHMARK(GoodsChequeToPdf)->Unit(benchmark::kMillisecond)->Repetitions(20)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    // Set before QGuiApplication is built so that it starts without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
