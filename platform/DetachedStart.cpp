#include "platform/Services.h"

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace orkal::platform {

// A service outlives us, so it must hold nothing of ours: the database engine opens its files
// without close-on-exec, and a database file or engine lock left open in the service would keep
// the next start of the workstation from opening the database. So: fork twice (the service is
// not our child), new session, standard streams on /dev/null, every other descriptor closed.
bool StartDetached(const QString& program, const QStringList& arguments) {
    // Everything the child needs is prepared before fork: after it only async-signal-safe calls.
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> args{path};
    for (const QString& a : arguments)
        args.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int report[2]; // the grandchild writes errno here when exec fails; closes on a good exec
    if (pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        setsid();
        if (fork() != 0)
            _exit(0);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        // Everything above 2 except the report pipe goes.
        const unsigned int reportFd = static_cast<unsigned int>(report[1]);
        if (reportFd > 3)
            close_range(3, reportFd - 1, 0);
        close_range(reportFd + 1, ~0U, 0);
        execv(path.constData(), argv.data());
        const int error = errno;
        [[maybe_unused]] const ssize_t n = write(report[1], &error, sizeof error);
        _exit(127);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int execError = 0;
    ssize_t got;
    do {
        got = read(report[0], &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    return got == 0; // closed by a successful exec
}

} // namespace orkal::platform
