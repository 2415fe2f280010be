#pragma once
// Runs the real program as a child process, in a process group of its own, collecting what it
// writes; a test can wait for some output, send signals, and always gets the child back: a child
// that does not end in time is killed and reported as hung.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace childtest {

struct Result {
    int code = -1;      // exit code, or -1 when ended by a signal
    int signal = 0;     // the signal that ended it
    bool hung = false;  // killed after the time limit
    std::string out, err;
};

struct Settings {
    std::vector<std::string> env;  // "NAME=value" to set, "NAME" to remove
    bool dropRoot = false;         // run as "nobody" when the test runs as root
};

class Child {
public:
    explicit Child(const std::vector<std::string>& args) : Child(args, Settings{}) {}
    Child(const std::vector<std::string>& args, const Settings& settings) {
        int out[2], err[2];
        if (::pipe2(out, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
        if (::pipe2(err, O_CLOEXEC) != 0) {
            const int cause = errno;
            closeAll({out[0], out[1]});
            throw std::system_error(cause, std::generic_category(), "pipe2");
        }
        pid_ = ::fork();
        if (pid_ < 0) {
            // No child: nothing to signal or wait for (a pid of -1 would signal every process).
            const int cause = errno;
            pid_ = -1;
            closeAll({out[0], out[1], err[0], err[1]});
            throw std::system_error(cause, std::generic_category(), "fork");
        }
        if (pid_ == 0) {
            ::setpgid(0, 0);
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            const int devnull = ::open("/dev/null", O_RDONLY);
            ::dup2(devnull, 0);
            for (const auto& e : settings.env) {
                const auto eq = e.find('=');
                if (eq == std::string::npos)
                    ::unsetenv(e.c_str());
                else
                    ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
            }
            if (settings.dropRoot && ::geteuid() == 0) {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(126);
                ::prctl(PR_SET_DUMPABLE, 1);  // the leak checker of a sanitizer build traces itself
            }
            std::vector<char*> argv;
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            _exit(127);
        }
        ::setpgid(pid_, pid_);  // also here, so a signal to the group right away finds it
        ::close(out[1]);
        ::close(err[1]);
        fds_[0] = out[0];
        fds_[1] = err[0];
    }
    ~Child() {
        if (pid_ > 0) finish(std::chrono::seconds(0));
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    const std::string& out() const { return result_.out; }
    const std::string& err() const { return result_.err; }

    // Collects output until `ready()` holds or the outputs end or `limit` passes; returns ready().
    // `ready()` is asked again at least every few milliseconds, so it may also look at files.
    bool waitFor(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!ready()) {
            const int left = msUntil(end);
            if (left <= 0 || !collect(std::min(left, kSliceMs))) return ready();
        }
        return true;
    }
    void sleep(std::chrono::milliseconds time) {
        waitFor([] { return false; }, time);
    }

    // To the child alone, or to its whole group as Ctrl+C in a terminal does.
    // Once the child has been waited for, this does nothing.
    void signal(int sig, bool group = false) const {
        if (pid_ > 0) ::kill(group ? -pid_ : pid_, sig);
    }

    // Collects the rest and waits for the end; after `limit` the group is killed (hung = true).
    Result finish(std::chrono::milliseconds limit) {
        if (pid_ <= 0) return result_;
        const auto end = std::chrono::steady_clock::now() + limit;
        for (int left = msUntil(end); left > 0 && collect(left); left = msUntil(end)) {}
        // The outputs may end (or stay open in a process the child started) before the child does.
        int status = 0;
        pid_t ended;
        while ((ended = reap(status, WNOHANG)) == 0) {
            const int left = msUntil(end);
            if (left <= 0) {
                result_.hung = true;
                ::kill(-pid_, SIGKILL);
                ended = reap(status, 0);
                break;
            }
            if (!collect(std::min(left, kSliceMs))) std::this_thread::sleep_for(std::chrono::milliseconds(kSliceMs));
        }
        pid_ = -1;
        if (ended > 0 && WIFEXITED(status)) result_.code = WEXITSTATUS(status);
        if (ended > 0 && WIFSIGNALED(status)) result_.signal = WTERMSIG(status);
        for (int& fd : fds_)
            if (fd >= 0) ::close(fd), fd = -1;
        return result_;
    }

private:
    static constexpr int kSliceMs = 10;

    static int msUntil(std::chrono::steady_clock::time_point end) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    }

    static void closeAll(std::initializer_list<int> fds) {
        for (const int fd : fds) ::close(fd);
    }

    // waitpid, again only when a signal interrupted it: the pid once ended, 0 while it runs
    // (with WNOHANG), -1 when it cannot be waited for.
    pid_t reap(int& status, int flags) const {
        for (;;) {
            const pid_t got = ::waitpid(pid_, &status, flags);
            if (got >= 0 || errno != EINTR) return got;
        }
    }

    // Reads what is there within `ms`; false once both outputs have ended.
    bool collect(int ms) {
        pollfd p[2];
        int n = 0;
        for (int i = 0; i < 2; ++i)
            if (fds_[i] >= 0) p[n++] = {fds_[i], POLLIN, 0};
        if (n == 0) return false;
        if (::poll(p, static_cast<nfds_t>(n), ms) <= 0) return true;
        for (int i = 0; i < n; ++i) {
            if (p[i].revents == 0) continue;
            char buf[4096];
            const auto got = ::read(p[i].fd, buf, sizeof buf);
            const int which = p[i].fd == fds_[0] ? 0 : 1;
            if (got <= 0) {
                ::close(fds_[which]);
                fds_[which] = -1;
            } else {
                (which == 0 ? result_.out : result_.err).append(buf, static_cast<std::size_t>(got));
            }
        }
        return true;
    }

    pid_t pid_ = -1;
    int fds_[2] = {-1, -1};
    Result result_;
};

}  // namespace childtest
