#include "clirun.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vellum::test {

namespace fs = std::filesystem;

std::string readText(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

namespace {

/// In the child, before the program starts.
void applyLimits(const CliLimits &limits)
{
    if (limits.fileSize >= 0) {
        // Ignored, the signal leaves the write failing with EFBIG, as a full disk does.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit size{static_cast<rlim_t>(limits.fileSize), static_cast<rlim_t>(limits.fileSize)};
        if (::setrlimit(RLIMIT_FSIZE, &size) != 0)
            ::_exit(126);
    }
    const uid_t nobody = 65534;
    if (limits.unprivileged && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
        ::_exit(126);
}

} // namespace

CliRun runCli(const Words &words, const std::string &input, const CliLimits &limits)
{
    static int serial = 0;
    const fs::path scratch =
        fs::temp_directory_path() / ("vellum-cli-test-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    const std::string outFile = scratch.string() + ".out", errFile = scratch.string() + ".err",
                      inFile = scratch.string() + ".in";
    std::ofstream(inFile, std::ios::binary) << input;
    pid_t child = ::fork();
    if (child == 0) {
        ::dup2(::open(inFile.c_str(), O_RDONLY), 0);
        ::dup2(::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
        ::dup2(::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        applyLimits(limits);
        std::vector<char *> argv{const_cast<char *>(VELLUM_CLI)};
        for (const std::string &word : words)
            argv.push_back(const_cast<char *>(word.c_str()));
        argv.push_back(nullptr);
        ::execv(VELLUM_CLI, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    CliRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(outFile), readText(errFile)};
    fs::remove(outFile);
    fs::remove(errFile);
    fs::remove(inFile);
    return run;
}

Words operator+(Words a, const Words &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::size_t lineCount(const std::string &text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

} // namespace vellum::test
