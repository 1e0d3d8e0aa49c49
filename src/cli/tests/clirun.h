#pragma once
// vellum-cli run from a test as a user runs it: exactly these words, no shell
// between, standard input from a text, standard output and error collected.

#include <string>
#include <vector>

namespace vellum::test {

using Words = std::vector<std::string>;

struct CliRun {
    int status = -1; ///< the exit status; -1 when it did not exit normally
    std::string out, err;
};

/// What the run may not do.
struct CliLimits {
    long long fileSize = -1;   ///< bytes a file may grow to (writes beyond fail as on a full disk); -1: no limit
    bool unprivileged = false; ///< run as "nobody" when the test runs as root, so that file modes hold
};

/// Runs vellum-cli with exactly these words, stdin from input.
CliRun runCli(const Words &words, const std::string &input = {}, const CliLimits &limits = {});

/// The whole file as text; empty when it cannot be read.
std::string readText(const std::string &file);

Words operator+(Words a, const Words &b);

/// The lines of a text (its line ends counted).
std::size_t lineCount(const std::string &text);

} // namespace vellum::test
