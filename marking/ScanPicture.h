#pragma once

#include <QPixmap>

namespace orkal::marking {

// The picture beside the scan prompts: a DataMatrix symbol, 70 × 70 pixels, so the cashier sees at a
// glance which code of the pack is meant.
QPixmap ScanPromptPicture();

} // namespace orkal::marking
