/*
 * Builds a preview request from the caption and zoom, with a render callback that draws the
 * borrowed report onto whatever printer the preview hands it, and returns the preview's result.
 */
#include "reports/ReportPreview.h"

#include "platform/MessageBoxes.h"

#include <QPrinter>

namespace orkal::reports {

bool PreviewReport(const Report& report, const QString& caption, int zoomPercent) {
    platform::PrintPreviewRequest request;
    request.caption = caption;
    request.zoomPercent = zoomPercent;
    request.render = [&report](QPrinter& printer) { report.Render(printer); };
    return platform::ShowPrintPreview(request);
}

} // namespace orkal::reports
