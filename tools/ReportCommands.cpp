/*
 * Implements print-pdf. It parses its own arguments, opens a named report from a project file, and
 * applies text, position and visibility edits in that order. It can then attach rows read from a
 * CSV file before exporting the report as PDF. Any edit that names a missing item stops the
 * command before anything is written. The CSV reader is a small parser that works over the whole
 * file decoded as UTF-8.
 */
#include "tools/ReportCommands.h"

#include "reports/ReportProject.h"

#include <QFile>
#include <ostream>

namespace orkal::tools {
namespace {

// One CSV record from text at pos: fields split by commas, quoted fields may hold commas, doubled
// quotes and line breaks. Advances pos past the record's line end.
QStringList ReadCsvRecord(const QString& text, qsizetype& pos) {
    QStringList fields;
    QString field;
    bool quoted = false;
    while (pos < text.size()) {
        const QChar c = text[pos++];
        if (quoted) {
            // Inside quotes a doubled quote is a literal quote, and a lone quote ends the quoting
            // while later characters keep adding to the same field. Example: "a""b",c gives {a"b,
            // c}.
            if (c == '"' && pos < text.size() && text[pos] == '"') {
                field += '"';
                ++pos;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            // A quote in the middle of an unquoted field also starts quoting. So x"y,z"w reads as
            // the single field xy,zw.
            quoted = true;
        } else if (c == ',') {
            fields << field;
            field.clear();
        } else if (c == '\n') {
            break;
        } else if (c != '\r') {
            field += c;
        }
    }
    // The last field is always appended. An empty line therefore yields one empty field, and a
    // trailing comma yields a trailing empty field.
    fields << field;
    return fields;
}

// A UTF-8 CSV file whose first line names the columns.
bool ReadCsv(const QString& path, reports::ReportData& data, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = path + ": " + file.errorString();
        return false;
    }
    const QString text = QString::fromUtf8(file.readAll());
    qsizetype pos = 0;
    // Only a completely empty file is refused. A blank first line gives a single empty column
    // name.
    if (text.isEmpty()) {
        error = path + ": no line naming the columns";
        return false;
    }
    data.columns = ReadCsvRecord(text, pos);
    while (pos < text.size()) {
        const QStringList row = ReadCsvRecord(text, pos);
        // Blank lines are skipped, while a line of only commas is kept as a row of empty fields. A
        // row's field count is not compared with the column count.
        if (row.size() == 1 && row[0].isEmpty())
            continue; // a blank line
        data.rows << row;
    }
    return true;
}

} // namespace

int RunPrintPdf(ToolContext& ctx) {
    QString reportName, out, project = reports::DefaultProjectPath(), dataFile;
    QList<std::pair<QString, QString>> texts;
    QStringList hidden;
    QList<std::pair<QString, qreal>> tops;
    // One pass over the arguments; an option that takes a value advances i past that value. An
    // option with no following value, or a --set or --move value without '=', falls to the error
    // branch.
    for (qsizetype i = 0; i < ctx.args.size(); ++i) {
        const QString& a = ctx.args[i];
        const bool hasValue = i + 1 < ctx.args.size();
        if (a == "--out" && hasValue) {
            out = ctx.args[++i];
        } else if (a == "--project" && hasValue) {
            project = ctx.args[++i];
        } else if (a == "--data" && hasValue) {
            dataFile = ctx.args[++i];
        } else if (a == "--hide" && hasValue) {
            hidden << ctx.args[++i];
        } else if (a == "--set" && hasValue && ctx.args[i + 1].contains('=')) {
            const QString s = ctx.args[++i];
            // Only the first '=' splits the value, so --set A=x=y sets A to "x=y".
            const qsizetype eq = s.indexOf('=');
            texts.append({s.left(eq), s.mid(eq + 1)});
        } else if (a == "--move" && hasValue && ctx.args[i + 1].contains('=')) {
            const QString s = ctx.args[++i];
            const qsizetype eq = s.indexOf('=');
            bool ok = false;
            // Example: --move Total=1.5 gives Total a top of 1.5. A value that is not a number
            // stops the command with the usage code.
            const qreal top = s.mid(eq + 1).toDouble(&ok);
            if (!ok) {
                ctx.err << "print-pdf: not a top in inches: " << s.toStdString() << "\n";
                return kExitUsage;
            }
            tops.append({s.left(eq), top});
        } else if (!a.startsWith("--") && reportName.isEmpty()) {
            reportName = a;
        } else {
            ctx.err << "print-pdf: unexpected argument " << a.toStdString() << "\n";
            return kExitUsage;
        }
    }
    if (reportName.isEmpty() || out.isEmpty()) {
        ctx.err << "print-pdf: a report name and --out FILE are needed\n";
        return kExitUsage;
    }

    reports::SelectedReport selected = reports::OpenReport(project, reportName);
    if (selected.error == reports::ReportError::MissingProject) {
        ctx.err << "Не найден файл с шаблонами: " << selected.detail.toStdString() << "\n";
        return kExitFailed;
    }
    if (selected.error == reports::ReportError::MissingReport) {
        ctx.err << "Не найден шаблон " << reportName.toStdString() << " в " << project.toStdString() << "\n";
        return kExitFailed;
    }
    reports::Report& report = *selected.report;
    // Edits always run texts first, then moves, then hides, whatever their order on the command
    // line. Repeated edits of one item apply in the order they were given.
    for (const auto& [item, text] : texts) {
        if (!report.SetText(item, text)) {
            ctx.err << "В шаблоне " << reportName.toStdString() << " нет текста " << item.toStdString()
                    << "\n";
            return kExitFailed;
        }
    }
    for (const auto& [item, top] : tops) {
        if (!report.MoveTop(item, top)) {
            ctx.err << "В шаблоне " << reportName.toStdString() << " нет элемента " << item.toStdString()
                    << "\n";
            return kExitFailed;
        }
    }
    for (const QString& item : hidden) {
        if (!report.Hide(item)) {
            ctx.err << "В шаблоне " << reportName.toStdString() << " нет элемента " << item.toStdString()
                    << "\n";
            return kExitFailed;
        }
    }
    // Data is read and attached only after every edit has succeeded.
    if (!dataFile.isEmpty()) {
        reports::ReportData data;
        QString error;
        if (!ReadCsv(dataFile, data, error)) {
            ctx.err << error.toStdString() << "\n";
            return kExitFailed;
        }
        report.SetData(std::move(data));
    }
    QString error;
    if (!report.ExportPdf(out, &error)) {
        ctx.err << error.toStdString() << "\n";
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace orkal::tools
