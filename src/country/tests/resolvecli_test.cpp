// vellum-cli resolve on a new program directory (the default country file):
// prefixes before the call, KG4 calls and calls the country file does not know.

#include "testsupport/command.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <string>

namespace vellum {
namespace {

class ResolveCli : public ::testing::Test {
protected:
    std::string resolve(const std::string &call, const std::string &date = "2024-06-01") const
    {
        test::CommandRun run = test::RunCommand(std::string(VELLUM_CLI) + " --dir " + dir.file("prog") + " resolve '" +
                                                call + "' " + date + " 2>/dev/null");
        EXPECT_EQ(run.status, 0) << call;
        return run.out;
    }
    static std::string field(const std::string &json, const std::string &name)
    {
        std::string key = "\"" + name + "\":";
        std::size_t at = json.find(key);
        if (at == std::string::npos)
            return "<missing " + name + ">";
        at += key.size();
        std::size_t end = json.find_first_of(",}", at);
        return json.substr(at, end - at);
    }

    test::TempDir dir{"resolve-cli"};
};

TEST_F(ResolveCli, SlashPrefixesKG4AndUnknownCalls)
{
    struct Case {
        const char *call;
        const char *prefix;
        const char *zone;
    } cases[] = {
        {"MM/W6PNG", "\"GM\"", "14"}, {"M/N6JFD", "\"G\"", "14"}, {"MM/DJ7TO", "\"GM\"", "14"},
        {"W6PNG/MM", "\"K\"", "3"},   {"KG4NXT", "\"K\"", "5"},   {"KG4AB", "\"KG4\"", "8"},
        {"CY4A", "\"\"", "0"},
    };
    for (const Case &c : cases) {
        std::string out = resolve(c.call);
        EXPECT_EQ(field(out, "prefix"), c.prefix) << out;
        EXPECT_EQ(field(out, "cq_zone"), c.zone) << out;
    }
    EXPECT_EQ(field(resolve("MM/W6PNG"), "name"), "\"Scotland\"");
    EXPECT_EQ(field(resolve("KG4AB"), "name"), "\"Guantanamo Bay\"");
}

} // namespace
} // namespace vellum
