/*
 * Writes and removes files so that the change survives a crash. A write goes to a ".new" file
 * beside the target, which is flushed, renamed over the target, and then the folder is flushed.
 * Each function returns an empty text on success or a message built from errno.
 */
#include "platform/DurableFile.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace orkal::platform {

namespace {

QString Errno(const QString& what) {
    // Reads errno at the moment of the call, so callers build the message before a close or unlink
    // can change it.
    return what + ": " + QString::fromLocal8Bit(std::strerror(errno));
}

// A rename or removal is durable only once the folder's own entry list is on the disk.
QString SyncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return Errno(folder);
    const int synced = ::fsync(fd);
    ::close(fd);
    return synced == 0 ? QString() : Errno(folder);
}

} // namespace

QString WriteFileDurably(const QString& path, const QByteArray& bytes) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return folder + ": cannot create the folder";
    // A ".new" file left by an earlier failed run is truncated and reused.
    const QString temporary = path + ".new";
    const QByteArray name = QFile::encodeName(temporary);
    // A newly created temporary gets mode 0600 (subject to the umask), which the rename carries
    // over to the target.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return Errno(temporary);
    qsizetype written = 0;
    // A write may take fewer bytes than asked or be interrupted. The loop resumes at the offset
    // and retries on EINTR, and a zero-byte write counts as a failure.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const QString error = Errno(temporary);
            ::close(fd);
            ::unlink(name.constData());
            return error;
        }
        written += n;
    }
    // The data must reach the disk before the rename, or a crash could leave the new name pointing
    // at incomplete content.
    if (::fsync(fd) != 0) {
        const QString error = Errno(temporary);
        ::close(fd);
        ::unlink(name.constData());
        return error;
    }
    ::close(fd);
    if (::rename(name.constData(), QFile::encodeName(path).constData()) != 0) {
        const QString error = Errno(path);
        ::unlink(name.constData());
        return error;
    }
    return SyncFolder(folder);
}

QString RemoveFileDurably(const QString& path) {
    // A file that is already gone counts as removed, and its folder is still flushed.
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        return Errno(path);
    return SyncFolder(QFileInfo(path).absolutePath());
}

} // namespace orkal::platform
