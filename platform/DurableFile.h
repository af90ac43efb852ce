#pragma once

#include <QByteArray>
#include <QString>

namespace orkal::platform {

// Replaces the file with the bytes so that after a crash or a power cut it holds either the old
// content or the new one, never a part: written beside it, flushed to the disk, renamed over it,
// and the folder flushed. Returns an empty text, or the reason it failed.
QString WriteFileDurably(const QString& path, const QByteArray& bytes);

// Removes the file and flushes its folder; an empty text, or the reason it failed.
QString RemoveFileDurably(const QString& path);

} // namespace orkal::platform
