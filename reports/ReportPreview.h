#pragma once

#include "reports/Report.h"

#include <QString>

namespace orkal::reports {

// Shows the report in the print preview (through the message-box door) under this title, at this
// zoom in percent (0: the preview fits the page). True when it was printed from there.
bool PreviewReport(const Report& report, const QString& caption, int zoomPercent = 0);

} // namespace orkal::reports
