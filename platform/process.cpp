/*
 * Starts a program with fork and exec and turns the way it ends into a ProgramStatus. spawnChild
 * looks the name up on PATH and builds the argument array before the fork, then learns through a
 * pipe whether the exec worked. waitChild reaps the process and sorts normal exits from signals.
 * platformRunProgram runs the two in a row; any other caller of spawnChild has to pass a returned
 * pid to waitChild once, or a zombie stays behind.
 */
#include "platform/process.h"
#include "platform/spawn.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The path to execute for a program name: names with '/' stand as given, others are looked
// up on PATH here, before the fork, so that the child only calls exec.
bool resolveProgram(const std::string& name, std::string* path, int* error)
{
    if (name.empty()) {
        *error = ENOENT;
        return false;
    }
    if (name.find('/') != std::string::npos) {
        *path = name;
        return true;
    }
    const char* env = std::getenv("PATH");
    const std::string dirs = env ? env : "/bin:/usr/bin";
    *error = ENOENT;
    // Goes through the colon-separated list in order. For "/bin::/usr/bin" it tries /bin, then "."
    // for the empty entry, then /usr/bin.
    size_t start = 0;
    for (;;) {
        const size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (dir.empty())
            dir = ".";
        const std::string candidate = dir + "/" + name;
        struct stat st;
        // A directory can pass the X_OK check too, so only regular files count as candidates.
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            if (access(candidate.c_str(), X_OK) == 0) {
                *path = candidate;
                return true;
            }
            *error = EACCES;  // found, but not executable: keep looking
        }
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

void closeFd(int fd)
{
    if (fd >= 0)
        close(fd);
}

}  // namespace

pid_t spawnChild(const std::vector<std::string>& args, const SpawnOptions& options, int* error)
{
    if (args.empty()) {
        *error = EINVAL;
        return -1;
    }
    std::string path;
    if (!resolveProgram(args[0], &path, error))
        return -1;
    // The pointers borrow the strings in args, and execv needs the null pointer at the end.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int devNull = -1;
    if (options.quietStderr)
        devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // The child reports a failed exec through this pipe; a successful exec closes it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        *error = errno;
        closeFd(devNull);
        return -1;
    }
    const pid_t starter = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here on: other threads may hold locks.
        if (options.endWithStarter) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            // If the starter ended before prctl took effect, no signal would come; a changed
            // parent pid reveals that, and the child quits.
            if (getppid() != starter)
                _exit(127);
        }
        // A signal mask survives exec, so signals blocked in the starting thread would stay
        // blocked in the program.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (options.stdinFd >= 0 && options.stdinFd != STDIN_FILENO)
            dup2(options.stdinFd, STDIN_FILENO);
        if (devNull >= 0)
            dup2(devNull, STDERR_FILENO);
        execv(path.c_str(), argv.data());
        int e = errno;
        ssize_t ignored = write(report[1], &e, sizeof e);
        (void)ignored;
        _exit(127);
    }
    // Saved first, because the close calls may overwrite errno.
    const int forkError = errno;
    // While the parent held this write end, the read below would never see end of file after a
    // successful exec.
    close(report[1]);
    closeFd(devNull);
    if (pid < 0) {
        close(report[0]);
        *error = forkError;
        return -1;
    }
    int execError = 0;
    ssize_t got;
    // Zero bytes mean the exec worked; a whole int is the child's errno.
    do {
        got = read(report[0], &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == static_cast<ssize_t>(sizeof execError)) {
        // The child whose exec failed still has to be reaped, as the caller gets no pid for it.
        waitChild(pid);
        *error = execError;
        return -1;
    }
    return pid;
}

ProgramStatus waitChild(pid_t pid)
{
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r < 0)
        return {ProgramOutcome::WaitFailed, errno};
    if (WIFEXITED(status))
        return {ProgramOutcome::Exited, WEXITSTATUS(status)};
    return {ProgramOutcome::Signalled, WTERMSIG(status)};
}

ProgramStatus platformRunProgram(const std::vector<std::string>& args)
{
    int error = 0;
    const pid_t pid = spawnChild(args, SpawnOptions{}, &error);
    if (pid < 0)
        return {ProgramOutcome::NotStarted, error};
    return waitChild(pid);
}
