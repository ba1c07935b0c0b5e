#include "reader/Sandbox.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <seccomp.h>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qrx::reader {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

/// Room in the address space beyond what is mapped at the lock-down (the file's bytes,
/// the libraries, ICU's data): libmdb's pages and tables, the stream's buffer, and a
/// table's decoded values. A file that claims enormous sizes runs into it and ends.
constexpr std::uint64_t kBaseRoom = std::uint64_t(256) << 20;
constexpr std::uint64_t kRoomPerInputByte = 4;

/// The calls the reading makes once the file's bytes are in memory, let through whatever
/// their arguments: memory for glib, Qt and the C++ library (mapping and protecting are
/// checked below), futexes for their locks, the clock, randomness for hash seeds, ending.
const int kAllowed[] = {
    SCMP_SYS(close),   SCMP_SYS(brk),        SCMP_SYS(munmap),        SCMP_SYS(mremap),
    SCMP_SYS(madvise), SCMP_SYS(futex),      SCMP_SYS(rt_sigreturn),  SCMP_SYS(rt_sigprocmask),
    SCMP_SYS(getpid),  SCMP_SYS(gettid),     SCMP_SYS(clock_gettime), SCMP_SYS(getrandom),
    SCMP_SYS(exit),    SCMP_SYS(exit_group),
};

/// What a sanitized build needs besides: the leak check at exit stops the threads with a
/// helper thread (a clone that shares memory: never a new process) that attaches with
/// ptrace, after listing them in /proc/self/task (opened read-only); reports are
/// symbolized from /proc/self/maps; its check that memory is readable writes it to a pipe
/// of its own. A build for the product has none of this.
const int kAllowedSanitized[] = {
    SCMP_SYS(ptrace),
    SCMP_SYS(wait4),
    SCMP_SYS(prctl),
    SCMP_SYS(getdents64),
    SCMP_SYS(getdents),
    SCMP_SYS(sched_yield),
    SCMP_SYS(sigaltstack),
    SCMP_SYS(rt_sigaction),
    SCMP_SYS(fstat),
    SCMP_SYS(newfstatat),
    SCMP_SYS(lseek),
    SCMP_SYS(getppid),
    SCMP_SYS(readlink),
    SCMP_SYS(nanosleep),
    SCMP_SYS(clock_nanosleep),
    SCMP_SYS(pread64),
    SCMP_SYS(pipe),
    SCMP_SYS(pipe2),
    SCMP_SYS(read),
    SCMP_SYS(readv),
    SCMP_SYS(write),
    SCMP_SYS(writev),
    SCMP_SYS(sched_getaffinity),
    SCMP_SYS(getrlimit),
    SCMP_SYS(prlimit64),
    SCMP_SYS(uname),
    SCMP_SYS(getpgid),
};

QString errnoText(const char* what, int error) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(std::strerror(error)));
}

bool setLimit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit limit{soft, hard};
    return ::setrlimit(resource, &limit) == 0;
}

/// The address space mapped now, in bytes; 0 when it cannot be known.
std::uint64_t mappedNow() {
    std::FILE* statm = std::fopen("/proc/self/statm", "re");
    if (!statm)
        return 0;
    unsigned long long pages = 0;
    const bool read = std::fscanf(statm, "%llu", &pages) == 1;
    std::fclose(statm);
    return read ? pages * std::uint64_t(::sysconf(_SC_PAGESIZE)) : 0;
}

/// The seccomp filter, built and loaded; 0 or a negative errno value.
class Filter {
public:
    Filter() : m_context(seccomp_init(SCMP_ACT_KILL_PROCESS)) {}
    ~Filter() { seccomp_release(m_context); }
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    int build() {
        if (!m_context)
            return -ENOMEM;
        // A call by another architecture's numbers means another call: end.
        add(seccomp_attr_set(m_context, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS));
        for (const int call : kAllowed)
            allow(call);
        // Reading standard input (a pipe is read whole before); writing the stream and
        // messages to standard error, and to nothing else.
        // (A sanitized build reads and writes other descriptors besides: see below.)
        if (!kSanitized) {
            allow(SCMP_SYS(read), SCMP_A0(SCMP_CMP_EQ, STDIN_FILENO));
            for (const int call : {SCMP_SYS(write), SCMP_SYS(writev)}) {
                allow(call, SCMP_A0(SCMP_CMP_EQ, STDOUT_FILENO));
                allow(call, SCMP_A0(SCMP_CMP_EQ, STDERR_FILENO));
            }
        }
        // Memory is never made executable: code a crafted file brings can't be run. A
        // library that would compile code at run time falls back on interpreting it.
        const scmp_datum_t executable = PROT_EXEC;
        allow(SCMP_SYS(mmap), SCMP_A2(SCMP_CMP_MASKED_EQ, executable, 0));
        allow(SCMP_SYS(mprotect), SCMP_A2(SCMP_CMP_MASKED_EQ, executable, 0));
        refuse(SCMP_SYS(mmap), EPERM, SCMP_A2(SCMP_CMP_MASKED_EQ, executable, PROT_EXEC));
        refuse(SCMP_SYS(mprotect), EPERM, SCMP_A2(SCMP_CMP_MASKED_EQ, executable, PROT_EXEC));
        // glib and stdio ask whether standard error is a terminal: it is not.
        refuse(SCMP_SYS(ioctl), ENOTTY);
        // abort() and raise() signal this process only; no other process can be signalled.
        const auto self = scmp_datum_t(::getpid());
        allow(SCMP_SYS(tgkill), SCMP_A0(SCMP_CMP_EQ, self));
        allow(SCMP_SYS(kill), SCMP_A0(SCMP_CMP_EQ, self));
        if (kSanitized)
            allowSanitizer();
        if (m_failure == 0)
            m_failure = seccomp_load(m_context);
        return m_failure;
    }

private:
    void allowSanitizer() {
        for (const int call : kAllowedSanitized)
            allow(call);
        allow(SCMP_SYS(clone), SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_VM, CLONE_VM));
        const scmp_datum_t writing = O_ACCMODE | O_CREAT | O_TRUNC;
        allow(SCMP_SYS(openat), SCMP_A2(SCMP_CMP_MASKED_EQ, writing, O_RDONLY));
        allow(SCMP_SYS(open), SCMP_A1(SCMP_CMP_MASKED_EQ, writing, O_RDONLY));
    }
    template <typename... Conditions> void allow(int call, Conditions... conditions) {
        add(seccomp_rule_add(m_context, SCMP_ACT_ALLOW, call, sizeof...(conditions),
                             conditions...));
    }
    template <typename... Conditions> void refuse(int call, int error, Conditions... conditions) {
        add(seccomp_rule_add(m_context, SCMP_ACT_ERRNO(std::uint32_t(error)), call,
                             sizeof...(conditions), conditions...));
    }
    void add(int result) {
        if (m_failure == 0 && result < 0)
            m_failure = result;
    }

    scmp_filter_ctx m_context;
    int m_failure = 0;
};

void writeText(int output, const std::string& text) {
    [[maybe_unused]] const ssize_t n = ::write(output, text.data(), text.size());
}

} // namespace

QString lockDown(int cpuSeconds, std::uint64_t inputBytes) {
    // A write the file-size limit stops fails (EFBIG) instead of ending the process, so
    // that a message to a standard error that is a file costs the message only.
    std::signal(SIGXFSZ, SIG_IGN);
    if (!setLimit(RLIMIT_FSIZE, 0, 0))
        return errnoText("RLIMIT_FSIZE", errno);
    if (!setLimit(RLIMIT_NPROC, 0, 0))
        return errnoText("RLIMIT_NPROC", errno);
    if (!setLimit(RLIMIT_CORE, 0, 0))
        return errnoText("RLIMIT_CORE", errno);
    // The soft limit ends the process with SIGXCPU; the hard one a second later for sure.
    if (!setLimit(RLIMIT_CPU, rlim_t(cpuSeconds), rlim_t(cpuSeconds) + 1))
        return errnoText("RLIMIT_CPU", errno);
    // A sanitized build reserves terabytes of shadow memory; there the limit is left out.
    if (!kSanitized) {
        const std::uint64_t mapped = mappedNow();
        if (mapped == 0)
            return QStringLiteral("the address space in use cannot be read");
        const std::uint64_t room = kBaseRoom + kRoomPerInputByte * inputBytes;
        if (!setLimit(RLIMIT_AS, rlim_t(mapped + room), rlim_t(mapped + room)))
            return errnoText("RLIMIT_AS", errno);
    }
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return errnoText("PR_SET_NO_NEW_PRIVS", errno);
    Filter filter;
    if (const int failure = filter.build(); failure != 0)
        return errnoText("seccomp", -failure);
    return QString();
}

namespace {

/// Asks for new executable memory, and for readable memory made executable afterwards;
/// true when both are refused as not permitted.
bool makeRunnableMemory(int output) {
    const std::size_t size = std::size_t(::sysconf(_SC_PAGESIZE));
    void* fresh = ::mmap(nullptr, size, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    const int freshError = errno;
    void* plain = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    const int changed = plain == MAP_FAILED ? 0 : ::mprotect(plain, size, PROT_READ | PROT_EXEC);
    const int changeError = errno;
    const bool refused = fresh == MAP_FAILED && freshError == EPERM && plain != MAP_FAILED &&
                         changed != 0 && changeError == EPERM;
    writeText(output, std::string(refused ? "refused" : "let through") + ": new " +
                          (fresh == MAP_FAILED ? std::strerror(freshError) : "mapped") +
                          ", made so " + (changed != 0 ? std::strerror(changeError) : "done") +
                          "\n");
    return refused;
}

} // namespace

std::optional<ForbiddenAttempt> forbiddenAttemptNamed(const QString& name) {
    static const std::pair<const char*, ForbiddenAttempt> names[] = {
        {"open", ForbiddenAttempt::OpenForReading},
        {"create", ForbiddenAttempt::CreateFile},
        {"socket", ForbiddenAttempt::Socket},
        {"process", ForbiddenAttempt::NewProcess},
        {"exec", ForbiddenAttempt::StartProgram},
        {"signal", ForbiddenAttempt::SignalOther},
        {"exec-memory", ForbiddenAttempt::RunnableMemory},
    };
    for (const auto& [text, attempt] : names)
        if (name == QLatin1String(text))
            return attempt;
    return std::nullopt;
}

bool attemptForbidden(ForbiddenAttempt attempt, int output) {
    long result = -1;
    switch (attempt) {
    case ForbiddenAttempt::OpenForReading:
        result = ::open("/etc/passwd", O_RDONLY | O_CLOEXEC);
        break;
    case ForbiddenAttempt::CreateFile:
        result = ::open("/tmp/qrx-reader-sandbox-test", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        break;
    case ForbiddenAttempt::Socket:
        result = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        break;
    case ForbiddenAttempt::NewProcess:
        // By the raw system call; were a process made, it would end at once.
        result = ::syscall(SYS_clone, long(SIGCHLD), 0L, 0L, 0L, 0L);
        if (result == 0)
            ::_exit(0);
        break;
    case ForbiddenAttempt::StartProgram: {
        char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
        char* const envp[] = {nullptr};
        result = ::execve("/bin/true", argv, envp);
        break;
    }
    case ForbiddenAttempt::SignalOther:
        result = ::kill(1, 0);
        break;
    case ForbiddenAttempt::RunnableMemory:
        return makeRunnableMemory(output);
    }
    const int error = errno;
    writeText(output, "let through: returned " + std::to_string(result) +
                          (result < 0 ? std::string(", ") + std::strerror(error) : "") + "\n");
    return false;
}

} // namespace qrx::reader
