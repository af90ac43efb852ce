#pragma once

// The report project: one JSON file (reports/reports.rav beside the program) holding named reports.
//
//   { "reports": { "GoodsCheck": {
//       "page":  { "size": "A4", "orientation": "portrait",
//                  "margins": { "left": 0.6, "top": 0.5, "right": 0.4, "bottom": 0.5 } },
//       "font":  { "family": "Times New Roman", "size": 10 },
//       "items": [ ITEM, ... ] } } }
//
// Lengths are inches. Every ITEM has "kind", "name" (unique within its report), "left", "top",
// "width", "height" and optionally "visible" (default true) and "everyPage" (default false: the
// first page only). Top-level items are placed from the paper's top-left corner.
//   "text":    "text", "font" { "family", "size", "bold", "italic" } (missing parts: the report's),
//              "align" left|center|right, "valign" top|center|bottom, "wrap", "border"; texts may
//              hold {page} and {pages}
//   "line":    from (left, top) to (left + width, top + height); "pen" in points
//   "section": "items" placed from the section's corner; moving the section moves them
//   "region":  "bands" laid out from the region's top down to its bottom (top + height, or the
//              bottom margin when "height" is absent); on later pages from the top margin
// A band has "kind" and "name":
//   "data":    "columns" [ { "field", "title", "width", "align", "wrap" } ], "rowHeight",
//              "headerHeight", "font", "headerFont"; one framed row per data row (taller when a
//              wrapped cell needs it), the header row again on every page
//   "footer":  "height" and "items" placed from the band's corner, after the last row

#include "reports/Report.h"

#include <QString>
#include <map>
#include <optional>

namespace orkal::reports {

enum class ReportError {
    None,
    MissingProject, // no project file, or one that cannot be read as a project
    MissingReport,  // the project has no report of that name
};

class ReportProject {
public:
    // Reads the whole project. On failure the project is empty and Error() says why.
    static ReportProject Open(const QString& path);

    bool IsOpen() const { return m_error == ReportError::None; }
    ReportError Error() const { return m_error; }
    // What was wrong, for logs and the service tool: the path, or the place in the file.
    const QString& ErrorDetail() const { return m_detail; }
    const QString& Path() const { return m_path; }

    QStringList ReportNames() const;
    bool HasReport(const QString& name) const;
    // A fresh copy of the named report's layout; nothing when there is none.
    std::optional<Report> Select(const QString& name) const;

private:
    QString m_path;
    ReportError m_error = ReportError::MissingProject;
    QString m_detail;
    std::map<QString, ReportLayout> m_reports;
};

// Opening the project and selecting one report, the way every printed form starts.
struct SelectedReport {
    std::optional<Report> report;
    ReportError error = ReportError::None;
    QString detail;
};
SelectedReport OpenReport(const QString& projectPath, const QString& reportName);

// The project file beside the running program.
QString DefaultProjectPath();

} // namespace orkal::reports
