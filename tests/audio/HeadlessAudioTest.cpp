// A headless run's sound writes nothing outside the project: opening the device leaves the home and temporary
// folders as empty as they were. OpenAL chooses its backends once per process, so each case runs in a fresh
// copy of this test program, started with the environment the case describes.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "audio/AudioTestSupport.h"
#include "data/TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using engine::AudioDevice;
using engine::AudioOutput;

// Set in the fresh copy: which case to play.
constexpr const char* kCaseVariable = "TARROW_HEADLESS_AUDIO_CASE";

enum class Opening { Get, Loopback, Speakers };

struct HeadlessCase {
    const char* name;
    const char* headless;       // TARROW_HEADLESS, or null for unset
    const char* drivers;        // the user's ALSOFT_DRIVERS, or null for unset
    Opening opening;
    const char* driversAfter;   // ALSOFT_DRIVERS once the device is open
};

const HeadlessCase kCases[] = {
    {"a headless run", "1", nullptr, Opening::Get, "null"},
    {"the loopback device in a run with speakers", nullptr, nullptr, Opening::Loopback, "null"},
    {"speakers asked for in a headless run", "1", nullptr, Opening::Speakers, "null"},
    {"the user's own choice of backends", "1", "wave", Opening::Get, "wave"},
};

// Runs in the fresh copy: opens the device the case's way and checks the loopback mixes.
void PlayCase(const HeadlessCase& c) {
    AudioDevice& device = c.opening == Opening::Get        ? AudioDevice::Get()
                          : c.opening == Opening::Loopback ? AudioDevice::Open(AudioOutput::Loopback)
                                                           : AudioDevice::Open(AudioOutput::Speakers);
    ASSERT_EQ(device.output(), AudioOutput::Loopback);
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    EXPECT_STREQ(drivers ? drivers : "(unset)", c.driversAfter);
    device.SetCapture(true);
    engine::AudioVoice voice;
    voice.SetBuffer(std::make_shared<engine::AudioBuffer>(audiotest::ToneData(0.1f)));
    voice.Play();
    device.Advance(0.05);
    EXPECT_GT(audiotest::Rms(device.TakeCapture()), 0.1f) << "the loopback still mixes";
}

// This environment, less everything that says where a sound server or a run's files go, plus `extra`.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) {
    const char* dropped[] = {"HOME=", "TMPDIR=", "XDG_", "PULSE_", "ALSOFT_", "TARROW_HEADLESS=", "GTEST_"};
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        bool drop = false;
        for (const char* prefix : dropped) drop = drop || text.starts_with(prefix);
        if (!drop) result.push_back(text);
    }
    result.insert(result.end(), extra.begin(), extra.end());
    return result;
}

std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it)
        names.push_back(it->path().lexically_relative(dir).string());
    return names;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

TEST(HeadlessAudio, OpeningTheDeviceLeavesHomeAndTemporaryFoldersEmpty) {
    if (const char* index = std::getenv(kCaseVariable)) {
        PlayCase(kCases[std::stoi(index)]);
        return;
    }
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        const HeadlessCase& c = kCases[i];
        SCOPED_TRACE(c.name);
        tarrow_test::TempDir home, temporary, output;
        std::vector<std::string> extra = {"HOME=" + home.path().string(), "TMPDIR=" + temporary.path().string(),
                                          std::string(kCaseVariable) + "=" + std::to_string(i)};
        if (c.headless) extra.push_back(std::string("TARROW_HEADLESS=") + c.headless);
        if (c.drivers) extra.push_back(std::string("ALSOFT_DRIVERS=") + c.drivers);
        std::vector<std::string> environment = ChildEnvironment(extra);
        std::vector<char*> envp;
        for (auto& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = "/proc/self/exe";
        std::vector<char*> argv = {program.data(), filter.data(), nullptr};

        fs::path log = output / "child.log";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        pid_t child = 0;
        int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(spawned, 0) << std::strerror(spawned);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        std::ifstream in(log);
        std::string childOutput(std::istreambuf_iterator<char>(in), {});
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << childOutput;
        EXPECT_NE(childOutput.find("[  PASSED  ] 1 test"), std::string::npos) << childOutput;
        EXPECT_EQ(Joined(Entries(home.path())), "") << "written to the home folder";
        EXPECT_EQ(Joined(Entries(temporary.path())), "") << "written to the temporary folder";
    }
}

}  // namespace
