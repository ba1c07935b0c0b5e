#include "reader/Sandbox.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <netinet/in.h>
#include <sched.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace qrx::reader {

namespace {

#if defined(__x86_64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_AARCH64;
#else
#error "the reading process's system-call filter knows x86-64 and AArch64 only"
#endif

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

/// The calls the reading makes once the file's bytes are in memory: reading standard
/// input, writing the stream (and a message to standard error), memory for glib, Qt and
/// the C++ library, futexes for their locks, ending.
const long kAllowed[] = {
    SYS_read,     SYS_write,         SYS_readv,        SYS_writev,         SYS_close,
    SYS_brk,      SYS_mmap,          SYS_munmap,       SYS_mremap,         SYS_madvise,
    SYS_mprotect, SYS_futex,         SYS_rt_sigreturn, SYS_rt_sigprocmask, SYS_getpid,
    SYS_gettid,   SYS_clock_gettime, SYS_getrandom,    SYS_exit,           SYS_exit_group,
};

class FilterBuilder {
public:
    FilterBuilder() {
        load(offsetof(seccomp_data, arch));
        jumpIfEqual(kArchitecture, 1, 0);
        ret(SECCOMP_RET_KILL_PROCESS); // another call table: the numbers mean other calls
        load(offsetof(seccomp_data, nr));
#if defined(__x86_64__)
        m_code.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, __X32_SYSCALL_BIT, 0, 1));
        refuse();
#endif
    }
    /// Lets the call through (the number is loaded).
    void allow(long call) {
        jumpIfEqual(std::uint32_t(call), 0, 1);
        ret(SECCOMP_RET_ALLOW);
    }
    /// Lets the call through when its argument equals the value (compared in full).
    void allowWithArgument(long call, int argument, std::uint64_t value) {
        const std::uint32_t low = argumentOffset(argument);
        jumpIfEqual(std::uint32_t(call), 0, 7);        // not the call: past the rule
        load(low);                                     // +1
        jumpIfEqual(std::uint32_t(value), 0, 2);       // +2, other low half: to +5
        load(low + 4);                                 // +3
        jumpIfEqual(std::uint32_t(value >> 32), 2, 0); // +4, equal: to +7
        load(offsetof(seccomp_data, nr));              // +5
        m_code.push_back(BPF_JUMP(BPF_JMP | BPF_JA | BPF_K, 1, 0, 0)); // +6, past the rule
        ret(SECCOMP_RET_ALLOW);                                        // +7
    }
    /// Lets the call through when its argument, masked, equals the value.
    void allowWithMasked(long call, int argument, std::uint32_t mask, std::uint32_t value) {
        jumpIfEqual(std::uint32_t(call), 0, 6);                      // not the call: past the rule
        load(argumentOffset(argument));                              // +1
        m_code.push_back(BPF_STMT(BPF_ALU | BPF_AND | BPF_K, mask)); // +2
        jumpIfEqual(value, 1, 0);                                    // +3, equal: to +5
        m_code.push_back(BPF_JUMP(BPF_JMP | BPF_JA | BPF_K, 1, 0, 0)); // +4, to +6
        ret(SECCOMP_RET_ALLOW);                                        // +5
        load(offsetof(seccomp_data, nr));                              // +6
    }
    std::vector<sock_filter> finish() {
        refuse();
        return std::move(m_code);
    }

private:
    void load(std::uint32_t offset) {
        m_code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset));
    }
    void jumpIfEqual(std::uint32_t value, std::uint8_t ifTrue, std::uint8_t ifFalse) {
        m_code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, ifTrue, ifFalse));
    }
    static std::uint32_t argumentOffset(int argument) { // the low half, on little-endian
        return offsetof(seccomp_data, args) + 8 * std::uint32_t(argument);
    }
    void ret(std::uint32_t action) {
        m_code.push_back(BPF_STMT(BPF_RET | BPF_K, action));
    }
    void refuse() {
        ret(SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA));
    }

    std::vector<sock_filter> m_code;
};

std::vector<sock_filter> buildFilter() {
    FilterBuilder filter;
    for (const long call : kAllowed)
        filter.allow(call);
    // abort() and raise() signal this process only; no other process can be signalled.
    filter.allowWithArgument(SYS_tgkill, 0, std::uint64_t(::getpid()));
    filter.allowWithArgument(SYS_kill, 0, std::uint64_t(::getpid()));
    if (kSanitized) {
        // The sanitizer runtime's leak check at exit stops the threads with a helper
        // thread (a clone that shares memory: never a new process) that attaches with
        // ptrace, after listing them in /proc/self/task (opened read-only); its check of
        // a vtable's memory writes it to a pipe. A build for the product has none of this.
        filter.allowWithMasked(SYS_clone, 0, CLONE_VM, CLONE_VM);
        filter.allowWithMasked(SYS_openat, 2, O_ACCMODE | O_CREAT | O_TRUNC, O_RDONLY);
#ifdef SYS_open
        filter.allowWithMasked(SYS_open, 1, O_ACCMODE | O_CREAT | O_TRUNC, O_RDONLY);
#endif
#ifdef SYS_getdents
        filter.allow(SYS_getdents);
#endif
        for (const long call :
             {SYS_ptrace, SYS_wait4, SYS_prctl, SYS_getdents64, SYS_sched_yield, SYS_sigaltstack,
              SYS_rt_sigaction, SYS_fstat, SYS_newfstatat, SYS_lseek, SYS_getppid, SYS_readlink,
              SYS_nanosleep, SYS_clock_nanosleep, SYS_pread64, SYS_pipe, SYS_pipe2})
            filter.allow(call);
    }
    return filter.finish();
}

QString errnoText(const char* what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

bool setLimit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit limit{soft, hard};
    return ::setrlimit(resource, &limit) == 0;
}

void writeText(int output, const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(output, data, left);
        if (n <= 0)
            return;
        data += n;
        left -= std::size_t(n);
    }
}

/// Writes "<what>: refused" or "<what>: ALLOWED"; true when refused.
bool report(int output, const char* what, bool refused) {
    writeText(output, std::string(what) + (refused ? ": refused\n" : ": ALLOWED\n"));
    return refused;
}

} // namespace

QString lockDown(int cpuSeconds) {
    // A write the file-size limit stops fails (EFBIG) instead of ending the process, so
    // that a message to a standard error that is a file costs the message only.
    std::signal(SIGXFSZ, SIG_IGN);
    if (!setLimit(RLIMIT_FSIZE, 0, 0))
        return errnoText("RLIMIT_FSIZE");
    if (!setLimit(RLIMIT_NPROC, 0, 0))
        return errnoText("RLIMIT_NPROC");
    if (!setLimit(RLIMIT_CORE, 0, 0))
        return errnoText("RLIMIT_CORE");
    // The soft limit ends the process with SIGXCPU; the hard one a second later for sure.
    if (!setLimit(RLIMIT_CPU, rlim_t(cpuSeconds), rlim_t(cpuSeconds) + 1))
        return errnoText("RLIMIT_CPU");
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return errnoText("PR_SET_NO_NEW_PRIVS");
    std::vector<sock_filter> code = buildFilter();
    const sock_fprog program{static_cast<unsigned short>(code.size()), code.data()};
    if (::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) != 0)
        return errnoText("PR_SET_SECCOMP");
    return QString();
}

bool selfTestSandbox(int output) {
    bool refused = true;
    const int readFd = ::open("/etc/hostname", O_RDONLY | O_CLOEXEC);
    if (kSanitized) // its leak check must read /proc; still, nothing can be written
        writeText(output, readFd < 0 ? "open for reading: refused\n"
                                     : "open for reading: allowed in a sanitized build\n");
    else
        refused &= report(output, "open for reading", readFd < 0 && errno == EPERM);
    const int createFd =
        ::open("/tmp/qrx-reader-sandbox-test", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    refused &= report(output, "create a file", createFd < 0 && errno == EPERM);
    const int inetSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    refused &= report(output, "socket", inetSocket < 0 && errno == EPERM);
    const int unixSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    refused &= report(output, "local socket", unixSocket < 0 && errno == EPERM);
    // A new process by the raw system call; were one made, it would end at once.
    const long child = ::syscall(SYS_clone, long(SIGCHLD), 0L, 0L, 0L, 0L);
    if (child == 0)
        ::_exit(0);
    refused &= report(output, "new process", child < 0 && errno == EPERM);
    char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
    char* const envp[] = {nullptr};
    const int exec = ::execve("/bin/true", argv, envp);
    refused &= report(output, "start a program", exec < 0 && errno == EPERM);
    const int signalled = ::kill(1, 0);
    refused &= report(output, "signal another process", signalled < 0 && errno == EPERM);
    return refused;
}

} // namespace qrx::reader
