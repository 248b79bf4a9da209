// What the preferences store does with whatever it finds at its path: a read-only store is read and left
// alone, anything that is not a store file is left alone, and nothing at the path is moved or changed.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "data/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::PreferencesStore;

// Everything under `dir`: each entry's kind, and what the regular files hold. The log index (-shm) is
// shared memory that any reader may refresh, so only its presence counts.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        std::string name = it->path().lexically_relative(dir).string();
        fs::file_type type = it->symlink_status().type();
        std::string& entry = entries[name] = std::to_string(static_cast<int>(type));
        if (type == fs::file_type::regular && !name.ends_with("-shm")) {
            std::ifstream in(it->path(), std::ios::binary);
            std::string bytes(std::istreambuf_iterator<char>(in), {});
            entry += " of " + std::to_string(bytes.size()) + " bytes, hash " +
                     std::to_string(std::hash<std::string>{}(bytes));
        }
    }
    return entries;
}

// Makes files and folders unwritable, and writable again when it goes. The immutable attribute holds even
// for the superuser (as the tests run in CI); without it, permission bits do for anyone else.
class ReadOnlyMarks {
public:
    ~ReadOnlyMarks() { Clear(); }

    bool Add(const fs::path& path) {
        if (SetImmutable(path, true)) {
            m_Immutable.push_back(path);
            return true;
        }
        if (geteuid() == 0) return false;
        fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        m_Bits.push_back(path);
        return true;
    }

    void Clear() {
        for (const fs::path& path : m_Immutable) SetImmutable(path, false);
        for (const fs::path& path : m_Bits) fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
        m_Immutable.clear();
        m_Bits.clear();
    }

private:
    static bool SetImmutable(const fs::path& path, bool on) {
        int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        close(fd);
        return done;
    }

    std::vector<fs::path> m_Immutable;
    std::vector<fs::path> m_Bits;
};

// The cases below lay out the store's path through this fixture's members.
class StorePathTest : public ::testing::Test {
public:
    tarrow_test::TempDir dir;
    ReadOnlyMarks marks;  // cleared before the folder is removed
    fs::path folder = dir / "prefs";
    fs::path file = folder / "preferences.sqlite3";

    void WriteStore() {
        PreferencesStore store(file);
        ASSERT_TRUE(store.persistent());
        store.SetInt("levelReached", 3);
    }
};

enum class Expect {
    ReadOnly,  // values read, changes kept for the run, one warning
    Unusable,  // values kept for the run, one error
};

struct PathCase {
    const char* name;
    Expect expect;
    bool hasValues;  // levelReached = 3 is there to be read
    // Lays out the path; an empty answer means it is ready, else why this machine cannot test it.
    std::function<std::string(StorePathTest&)> make;
};

const PathCase kPathCases[] = {
    {"a read-only file", Expect::ReadOnly, true,
     [](StorePathTest& t) -> std::string {
         t.WriteStore();
         return t.marks.Add(t.file) ? "" : "the file system has no immutable attribute";
     }},
    {"a store in a read-only folder", Expect::ReadOnly, true,
     [](StorePathTest& t) -> std::string {
         t.WriteStore();
         return t.marks.Add(t.folder) ? "" : "the file system has no immutable attribute";
     }},
    {"a store left with its log in a read-only folder", Expect::ReadOnly, true,
     [](StorePathTest& t) -> std::string {
         pid_t child = fork();
         if (child == 0) {
             auto* store = new PreferencesStore(t.file);  // never closed: the log stays beside the file
             store->SetInt("levelReached", 3);
             _exit(0);
         }
         int status = 0;
         waitpid(child, &status, 0);
         EXPECT_TRUE(fs::exists(t.file.string() + "-wal"));
         return t.marks.Add(t.folder) ? "" : "the file system has no immutable attribute";
     }},
    {"a read-only folder with no store yet", Expect::ReadOnly, false,
     [](StorePathTest& t) -> std::string {
         fs::create_directories(t.folder);
         return t.marks.Add(t.folder) ? "" : "the file system has no immutable attribute";
     }},
    {"a folder", Expect::Unusable, false,
     [](StorePathTest& t) -> std::string {
         fs::create_directories(t.file);
         std::ofstream(t.file / "notes.txt") << "mine";
         return "";
     }},
    {"a socket", Expect::Unusable, false,
     [](StorePathTest& t) -> std::string {
         fs::create_directories(t.folder);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         if (t.file.string().size() >= sizeof address.sun_path) return "the temporary folder's path is too long";
         std::strcpy(address.sun_path, t.file.c_str());
         int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
         close(fd);
         return bound ? "" : "cannot make a socket";
     }},
    {"a device", Expect::Unusable, false,
     [](StorePathTest& t) -> std::string {
         fs::create_directories(t.folder);
         // Like /dev/null: SQLite would take it for an empty database.
         return mknod(t.file.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0 ? "" : "cannot make a device node";
     }},
    {"a path through a file", Expect::Unusable, false,
     [](StorePathTest& t) -> std::string {
         std::ofstream(t.folder) << "not a folder";
         return "";
     }},
    {"a path through a link to nothing", Expect::Unusable, false,
     [](StorePathTest& t) -> std::string {
         fs::create_directory_symlink(t.dir / "gone", t.folder);
         return "";
     }},
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

class StorePathCaseTest : public StorePathTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(StorePathCaseTest, IsLeftAsItWasAndValuesLastForTheRun) {
    const PathCase& c = GetParam();
    if (std::string why = c.make(*this); !why.empty()) GTEST_SKIP() << why;
    if (HasFatalFailure()) return;
    auto before = Snapshot(dir.path());
    {
        engine::LogCapture log;
        PreferencesStore store(file);
        EXPECT_FALSE(store.persistent());
        EXPECT_EQ(store.GetInt("levelReached", -1), c.hasValues ? 3 : -1);
        store.SetInt("levelReached", 5);
        store.SetString("player", "Ada");
        store.DeleteKey("player");
        store.Save();
        EXPECT_EQ(store.GetInt("levelReached"), 5) << "changes last for the run";

        LogLevel level = c.expect == Expect::ReadOnly ? LogLevel::Warning : LogLevel::Error;
        LogLevel other = c.expect == Expect::ReadOnly ? LogLevel::Error : LogLevel::Warning;
        std::string all;
        for (const auto& message : log.messages()) all += message.text + "\n";
        EXPECT_EQ(log.CountLevel(level), 1) << all;
        EXPECT_EQ(log.CountLevel(other), 0) << all;
        EXPECT_EQ(log.Count(file.string(), level), 1) << "the message names the store: " << all;
        EXPECT_EQ(log.Count("for this run only", level), 1) << all;
    }
    EXPECT_EQ(Snapshot(dir.path()), before) << "nothing at the path is moved, made or changed";

    if (c.expect == Expect::ReadOnly) {
        // Once writable again, the store is just as it was and opens cleanly.
        marks.Clear();
        engine::LogCapture log;
        PreferencesStore store(file);
        EXPECT_TRUE(store.persistent());
        EXPECT_EQ(store.GetInt("levelReached", -1), c.hasValues ? 3 : -1);
        EXPECT_EQ(log.CountLevel(LogLevel::Warning) + log.CountLevel(LogLevel::Error), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, StorePathCaseTest, ::testing::ValuesIn(kPathCases), [](const auto& info) {
    std::string name;
    for (char c : std::string(info.param.name))
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name;
});

} // namespace
