// The README's scripts as a newcomer runs them: the job count that scripts/build and scripts/test take for
// shared machines, and scripts/play running the game in the folder it was started from. The scripts run as
// they are, copied into a scratch checkout whose setup does nothing and whose cmake and ctest only note how they
// were called; play's build folder holds the real executable.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "data/DataTestTypes.h"
#include "data/TempDir.h"
#include "support/RunTarrow.h"

namespace {

namespace fs = std::filesystem;
using testing_support::CommandOutcome;
using testing_support::ShellQuoted;

class Scripts : public ::testing::Test {
protected:
    tarrow_test::TempDir dir;
    fs::path checkout = dir / "checkout";
    fs::path user = dir / "user";  // where the newcomer stands
    fs::path calls = dir / "calls.log";

    void SetUp() override {
        fs::create_directories(checkout / "scripts");
        fs::create_directories(checkout / "build/apps");
        fs::create_directories(dir / "bin");
        fs::create_directories(user);
        for (const char* script : {"build", "test", "play", "job-count.sh"})
            fs::copy_file(fs::path(TARROW_SOURCE_DIR) / "scripts" / script, checkout / "scripts" / script);
        WriteScript(checkout / "scripts/setup", "exit 0");
        for (const char* tool : {"cmake", "ctest"})
            WriteScript(dir / "bin" / tool, "echo \"$(basename \"$0\") $*\" >> " + ShellQuoted(calls.string()));
        fs::create_symlink(TARROW_EXECUTABLE, checkout / "build/apps/tarrow");
    }

    static void WriteScript(const fs::path& path, const std::string& body) {
        std::ofstream(path) << "#!/usr/bin/env bash\n" << body << "\n";
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
    }

    // Runs a script of the checkout from the user's folder with the stand-in tools first on the PATH.
    CommandOutcome Run(const std::string& script, const std::string& arguments, const std::string& environment = "") {
        const std::string command = "cd " + ShellQuoted(user.string()) + " && env -u JOBS DISPLAY=:0 PATH=" +
                                    ShellQuoted((dir / "bin").string()) + ":\"$PATH\" " + environment + " " +
                                    ShellQuoted((checkout / "scripts" / script).string()) + " " + arguments + " 2>&1";
        CommandOutcome outcome;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return outcome;
        char buffer[4096];
        while (std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe)) outcome.output.append(buffer, read);
        const int wait = pclose(pipe);
        outcome.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
        return outcome;
    }

    std::string Calls() const {
        std::ifstream in(calls);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

struct JobCase {
    const char* name;
    const char* script;
    const char* arguments;
    const char* environment;
    const char* expected;  // a line of the tools' calls, or of the script's message when it refuses
};

void PrintTo(const JobCase& c, std::ostream* out) { *out << c.name; }

class JobCount : public Scripts, public ::testing::WithParamInterface<JobCase> {};

TEST_P(JobCount, ReachesTheBuildAndTheTests) {
    const JobCase& c = GetParam();
    const CommandOutcome run = Run(c.script, c.arguments, c.environment);
    const bool refused = std::string(c.name).starts_with("refused");
    EXPECT_EQ(run.status, refused ? 2 : 0) << run.output;
    const std::string seen = refused ? run.output : Calls();
    EXPECT_NE(seen.find(c.expected), std::string::npos) << "expected \"" << c.expected << "\" in:\n" << seen;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, JobCount,
    ::testing::Values(
        JobCase{"build_dash_j", "build", "-j 3", "", "cmake --build build -j 3\n"},
        JobCase{"build_dash_j_joined", "build", "-j3", "", "cmake --build build -j 3\n"},
        JobCase{"build_long_option", "build", "--jobs 3", "", "cmake --build build -j 3\n"},
        JobCase{"build_long_option_with_equals", "build", "--jobs=3", "", "cmake --build build -j 3\n"},
        JobCase{"build_from_the_environment", "build", "", "JOBS=3", "cmake --build build -j 3\n"},
        JobCase{"build_by_default_on_every_core", "build", "", "", "cmake --build build\n"},
        JobCase{"build_other_arguments_pass", "build", "-j 2 --target tarrow", "",
                "cmake --build build -j 2 --target tarrow\n"},
        JobCase{"test_builds_with_the_count", "test", "-j 3", "", "cmake --build build -j 3\n"},
        JobCase{"test_runs_with_the_count", "test", "-j 3", "", "ctest --output-on-failure -j 3\n"},
        JobCase{"test_from_the_environment", "test", "", "JOBS=2", "ctest --output-on-failure -j 2\n"},
        JobCase{"test_other_arguments_go_to_ctest", "test", "-R Window -j 2", "",
                "ctest --output-on-failure -j 2 -R Window\n"},
        JobCase{"refused_not_a_number", "build", "-j many", "",
                "the number of jobs is a whole number from 1 to 9999, not \"many\""},
        JobCase{"refused_zero", "test", "", "JOBS=0", "not \"0\""},
        JobCase{"refused_missing", "build", "-j", "", "-j needs a number of jobs"}),
    [](const auto& info) { return std::string(info.param.name); });

// Relative paths on the play command line are the user's, not the checkout's.
TEST_F(Scripts, PlayRunsTheGameWhereItWasStarted) {
    tarrow_test::AssetFolder game{user / "my-level"};
    game.Write("build.json", R"({"scenes": ["Start"]})");
    game.Write("scenes/Start.json", R"({"objects": [{"name": "Camera"}]})");
    const CommandOutcome run =
        Run("play", "--headless --assets my-level --prefs prefs.sqlite3 --cache cache --frames 2");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("ran 2 frames headless"), std::string::npos) << run.output;
}

}  // namespace
