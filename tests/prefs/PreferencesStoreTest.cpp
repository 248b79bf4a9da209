/*
 * Checks a preferences store from first write to recovery: values keep their types, survive
 * reopening, a clean exit and a kill, and a broken file is replaced by a fresh store. Tests on the
 * shared fixture get their own temporary folder and usually open a store, write, let it go out of
 * scope and open a second one on the same path, so what they read must have come from disk. Tables
 * of entries and broken files drive the broad cases, and a log capture shows what the store
 * reported. The last tests cover the choice of default path and the process-wide facade, so they
 * must put back the global state they change.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <variant>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "data/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::PreferencesStore;
using tarrow_test::TempDir;

// Warnings and errors logged while alive, as one text.
class LoggedWarnings {
public:
    std::string all() const {
        std::string text;
        // Anything above or below Information is kept, so comparing the text with "" fails on a
        // warning and on an error alike.
        for (const auto& message : m_Capture.messages())
            if (message.level != engine::LogLevel::Information) text += message.text + "\n";
        return text;
    }

private:
    // Capturing starts with construction, so declare this object before the store whose opening
    // messages are wanted.
    engine::LogCapture m_Capture;
};

// Lists broken stores that were set aside. A write-ahead log moved along with its store has the
// extension ".sqlite3-wal" and is left out, so one broken store counts once. The folder must
// exist, or the iterator throws.
std::vector<fs::path> AsideFiles(const fs::path& dir) {
    std::vector<fs::path> found;
    for (auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos &&
            entry.path().extension() != ".sqlite3-wal")
            found.push_back(entry.path());
    return found;
}

class PreferencesStoreTest : public ::testing::Test {
protected:
    TempDir dir;
    // Built from dir, so it must be declared after it. Nothing here makes the "prefs" folder:
    // opening the store has to.
    fs::path file = dir / "prefs" / "preferences.sqlite3";
};

using Value = std::variant<int, float, std::string>;
struct Entry {
    std::string key;
    Value value;
};

// Keys and values that a naive store would mangle: SQL in keys, NaN (SQLite stores it as NULL),
// extremes, empty and non-ASCII texts.
const std::vector<Entry> kEntries = {
    {"levelReached", 4},
    {"MinSave", std::numeric_limits<int>::min()},
    {"SecSave", std::numeric_limits<int>::max()},
    {"hiTime", 123.456f},
    {"RawTime", -0.0f},
    {"tiny", std::numeric_limits<float>::denorm_min()},
    {"inf", std::numeric_limits<float>::infinity()},
    {"nan", std::numeric_limits<float>::quiet_NaN()},
    {"name", std::string("Ünïcødé ✓")},
    {"empty text", std::string()},
    {"", 7},
    {"'; DROP TABLE preferences; --", std::string("still here")},
    {std::string("with\0nul", 8), 9},
};

// The type held by the variant picks the setter. The last branch assumes a string, so a new
// alternative in Value needs its own branch or std::get throws.
void Write(PreferencesStore& store, const Entry& e) {
    if (auto* i = std::get_if<int>(&e.value)) store.SetInt(e.key, *i);
    else if (auto* f = std::get_if<float>(&e.value)) store.SetFloat(e.key, *f);
    else store.SetString(e.key, std::get<std::string>(e.value));
}

void ExpectStored(const PreferencesStore& store, const Entry& e) {
    SCOPED_TRACE("key '" + e.key + "'");
    // A failed ASSERT leaves only this helper; the caller goes on to the next entry.
    ASSERT_TRUE(store.HasKey(e.key));
    if (auto* i = std::get_if<int>(&e.value)) {
        // No entry holds -1, so getting -1 back can only mean the default was used.
        EXPECT_EQ(store.GetInt(e.key, -1), *i);
        EXPECT_EQ(store.GetFloat(e.key, -1.0f), -1.0f) << "an int key read as float gives the default";
    } else if (auto* f = std::get_if<float>(&e.value)) {
        float got = store.GetFloat(e.key, -1.0f);
        // NaN never equals itself, so it needs its own check.
        if (std::isnan(*f)) EXPECT_TRUE(std::isnan(got));
        else {
            EXPECT_EQ(got, *f);
            // -0.0f == 0.0f is true, so only the sign bit shows that the minus of "RawTime" was
            // kept.
            EXPECT_EQ(std::signbit(got), std::signbit(*f));
        }
        EXPECT_EQ(store.GetInt(e.key, -1), -1) << "a float key read as int gives the default";
    } else {
        // A default that is not empty tells a stored empty text from a missing one.
        EXPECT_EQ(store.GetString(e.key, "default"), std::get<std::string>(e.value));
        EXPECT_EQ(store.GetInt(e.key, -1), -1);
    }
}

TEST_F(PreferencesStoreTest, ValuesSurviveReopeningWithTheirTypes) {
    {
        PreferencesStore store(file);
        EXPECT_TRUE(store.persistent());
        for (auto& e : kEntries) Write(store, e);
        // Reading back through the same store first separates a bad write from a value lost on
        // reopening.
        for (auto& e : kEntries) ExpectStored(store, e);
    }
    PreferencesStore reopened(file);
    for (auto& e : kEntries) ExpectStored(reopened, e);
    // Odd keys and values must not make the store look broken when it is opened again.
    EXPECT_TRUE(AsideFiles(file.parent_path()).empty());
}

TEST_F(PreferencesStoreTest, AbsentKeysGiveTheCallersDefault) {
    PreferencesStore store(file);
    EXPECT_FALSE(store.HasKey("levelReached"));
    EXPECT_EQ(store.GetInt("levelReached", 1), 1);
    EXPECT_EQ(store.GetFloat("hiTime"), 0.0f);
    EXPECT_EQ(store.GetString("name", "nobody"), "nobody");
}

TEST_F(PreferencesStoreTest, OverwritingChangesValueAndType) {
    {
        PreferencesStore store(file);
        store.SetInt("levelReached", 5);
        store.SetInt("levelReached", 2); // lowering is allowed: the value is overwritten, not raised
        store.SetFloat("RawTime", 200);
        // The key goes from float to text, so the later float read must give its default, -1, and
        // not 200.
        store.SetString("RawTime", "now text");
    }
    PreferencesStore store(file);
    EXPECT_EQ(store.GetInt("levelReached"), 2);
    EXPECT_EQ(store.GetFloat("RawTime", -1), -1);
    EXPECT_EQ(store.GetString("RawTime"), "now text");
}

TEST_F(PreferencesStoreTest, DeletionsAreDurable) {
    {
        PreferencesStore store(file);
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        store.SetInt("c", 3);
        store.DeleteKey("b");
        // Deleting a key that does not exist must do no harm to the others.
        store.DeleteKey("never there");
    }
    {
        PreferencesStore store(file);
        EXPECT_TRUE(store.HasKey("a"));
        EXPECT_FALSE(store.HasKey("b"));
        EXPECT_EQ(store.GetInt("b", -1), -1);
        store.DeleteAll();
        EXPECT_FALSE(store.HasKey("a"));
        // Written after DeleteAll, so the clearing must not swallow it when both reach the disk.
        store.SetInt("after", 4);
    }
    PreferencesStore store(file);
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_FALSE(store.HasKey("c"));
    EXPECT_EQ(store.GetInt("after"), 4);
}

// A child process writes and ends without closing anything; the next process sees every value.
TEST_F(PreferencesStoreTest, ValuesSurviveAProcessThatExitsWithoutClosing) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto* store = new PreferencesStore(file); // never closed
        store->SetInt("levelReached", 3);
        store->SetFloat("hiTime", 41.5f);
        store->SetString("player", "Ada");
        // _exit skips destructors and exit handlers, so the store gets no chance to flush or
        // close, and the child does not run on into the rest of the tests.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    PreferencesStore store(file);
    EXPECT_EQ(store.GetInt("levelReached"), 3);
    EXPECT_EQ(store.GetFloat("hiTime"), 41.5f);
    EXPECT_EQ(store.GetString("player"), "Ada");
}

// A writer killed at an arbitrary moment loses nothing it had acknowledged, and leaves a store
// that opens cleanly. The kill points vary from "before the first write" to "mid-stream".
TEST_F(PreferencesStoreTest, KillingTheWriterLosesNoAcknowledgedWrite) {
    // The fixed seed repeats the same counts and delays on each run, though where the kill lands
    // still depends on scheduling.
    std::mt19937 random(20261223);
    int totalAcknowledged = 0;
    // All rounds share one file, so each later round opens what the previous kill left behind. The
    // round number in the key, as in "r3.17", keeps their values apart.
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            PreferencesStore store(file);
            for (int i = 0;; ++i) {
                std::string key = "r" + std::to_string(round) + "." + std::to_string(i);
                store.SetInt(key, i);
                store.SetString(key + ".text", std::string(static_cast<size_t>(i % 300), 'x'));
                // Sent only after both writes have returned, so receiving i means that keys 0 to i
                // were acknowledged.
                if (write(pipeFds[1], &i, sizeof i) != sizeof i) _exit(1);
            }
        }
        // The parent must drop its copy of the write end. Otherwise the pipe would never report
        // its end after the child dies, and the draining loop below would block forever.
        close(pipeFds[1]);
        // Wait for a random number of acknowledgements (0 means kill while it is opening or
        // writing the first value), then a random extra delay so the kill lands mid-write.
        int wanted = std::uniform_int_distribution<int>(0, 40)(random);
        // The child counts up from 0, so got is also the first index that was not acknowledged.
        int last = -1, got = 0;
        while (got < wanted && read(pipeFds[0], &last, sizeof last) == sizeof last) ++got;
        usleep(std::uniform_int_distribution<int>(0, 3000)(random));
        kill(child, SIGKILL);
        // Acknowledgements already in the pipe were sent after their writes returned.
        while (read(pipeFds[0], &last, sizeof last) == sizeof last) ++got;
        close(pipeFds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        // A child that stopped by itself, for example through _exit(1), fails here instead of
        // passing as a killed one.
        ASSERT_TRUE(WIFSIGNALED(status));
        totalAcknowledged += got;

        PreferencesStore store(file);
        ASSERT_TRUE(store.persistent());
        // With got = 3, keys 0, 1 and 2 are checked, with texts of 0, 1 and 2 characters. A later
        // write may or may not have landed, and neither result is an error.
        for (int i = 0; i < got; ++i) {
            std::string key = "r" + std::to_string(round) + "." + std::to_string(i);
            ASSERT_EQ(store.GetInt(key, -1), i) << key;
            ASSERT_EQ(store.GetString(key + ".text", "?").size(), static_cast<size_t>(i % 300)) << key;
        }
    }
    // If every kill came before the first acknowledgement, the loops above would have checked
    // nothing.
    EXPECT_GT(totalAcknowledged, 0);
    EXPECT_TRUE(AsideFiles(file.parent_path()).empty()) << "a killed writer must not corrupt the store";
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct BrokenStore {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*make)(const fs::path& file);
    // Tells whether "key0" is expected in the fresh store.
    bool salvagesSomething;
};

// The truncated header passes its length because the text has a nul inside: 15 characters, the
// nul, one more byte and the literal's own terminator make 18.
const BrokenStore kBrokenStores[] = {
    {"random bytes", [](const fs::path& f) { WriteBytes(f, std::string(5000, '\x5a')); }, false},
    {"a text file", [](const fs::path& f) { WriteBytes(f, "levelReached=3\n"); }, false},
    {"a truncated header", [](const fs::path& f) { WriteBytes(f, std::string("SQLite format 3\0\x10", 18)); }, false},
    {"another program's database",
     [](const fs::path& f) {
         fs::create_directories(f.parent_path());
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(f.c_str(), &db), SQLITE_OK);
         // SQLite opens this file without complaint and the table name even matches; only the
         // columns differ, so the store has to check the layout too.
         EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE preferences(a, b); INSERT INTO preferences VALUES(1, 2);",
                                nullptr, nullptr, nullptr),
                   SQLITE_OK);
         sqlite3_close(db);
     },
     false},
    {"a damaged page in a real store",
     [](const fs::path& f) {
         {
             PreferencesStore store(f);
             // 400 values of 200 characters are 80,000 bytes, well over the size asserted below.
             for (int i = 0; i < 400; ++i) store.SetString("key" + std::to_string(i), std::string(200, 'v'));
             store.Save();
         }
         std::string bytes = ReadBytes(f);
         ASSERT_GT(bytes.size(), 40000u);
         // Damage starts at the middle: in a file of 90,000 bytes, 45,000 to 47,999 are
         // overwritten. The first half stays whole, which leaves rows to carry over.
         for (size_t i = 0; i < 3000; ++i) bytes[bytes.size() / 2 + i] = static_cast<char>(0xff);
         WriteBytes(f, bytes);
     },
     true},
};

class CorruptStoreTest : public PreferencesStoreTest, public ::testing::WithParamInterface<BrokenStore> {};

TEST_P(CorruptStoreTest, IsMovedAsideAndAFreshStoreIsUsed) {
    GetParam().make(file);
    // An ASSERT inside make returns only from the lambda, so the test has to stop itself here.
    if (HasFatalFailure()) return;
    // Read before the store opens the file, as the reference for the copy set aside.
    std::string original = ReadBytes(file);
    {
        LoggedWarnings log;
        PreferencesStore store(file);
        EXPECT_TRUE(store.persistent());
        EXPECT_NE(log.all().find("unreadable"), std::string::npos) << log.all();
        EXPECT_NE(log.all().find(file.string()), std::string::npos) << "the warning names the file";
        // Rows that can still be read are carried over into the fresh store.
        EXPECT_EQ(store.HasKey("key0"), GetParam().salvagesSomething);
        store.SetInt("levelReached", 2);
    }
    auto aside = AsideFiles(file.parent_path());
    ASSERT_EQ(aside.size(), 1u);
    // Comparing inside EXPECT_TRUE keeps a failure from printing both files in full.
    EXPECT_TRUE(ReadBytes(aside[0]) == original) << "the broken store is kept for inspection, untouched";

    LoggedWarnings log;
    PreferencesStore store(file);
    EXPECT_EQ(store.GetInt("levelReached"), 2);
    EXPECT_EQ(log.all(), "") << "the fresh store opens cleanly";
}

INSTANTIATE_TEST_SUITE_P(Broken, CorruptStoreTest, ::testing::ValuesIn(kBrokenStores),
                         [](const auto& info) {
                             // Test names may not hold spaces or punctuation: "a text file"
                             // becomes "atextfile". Two names that differ only in those characters
                             // would clash.
                             std::string name;
                             for (char c : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

TEST_F(PreferencesStoreTest, AnUnusableDiskKeepsValuesForTheRun) {
    // A regular file stands where the folder should be, so the store's folder cannot be made, even
    // by the superuser.
    WriteBytes(dir / "not-a-folder", "x");
    LoggedWarnings log;
    PreferencesStore store(dir / "not-a-folder" / "preferences.sqlite3");
    EXPECT_FALSE(store.persistent());
    EXPECT_NE(log.all().find("for this run only"), std::string::npos) << log.all();
    store.SetInt("levelReached", 3);
    store.SetFloat("hiTime", 2.5f);
    EXPECT_EQ(store.GetInt("levelReached"), 3);
    EXPECT_EQ(store.GetFloat("hiTime"), 2.5f);
    store.DeleteAll();
    store.Save();
    EXPECT_FALSE(store.HasKey("levelReached"));
}

// The store's location: an explicit variable wins, then the XDG data folder, then ~/.local/share.
TEST(PrefsLocation, FollowsTheEnvironment) {
    // A null pointer means the variable is unset, while "" means set but empty; the cases expect
    // both to be passed over. A relative XDG folder is passed over as well.
    struct Case {
        const char* prefsPath;
        const char* xdgDataHome;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/tmp/p/prefs.db", "/xdg", "/home/u", "/tmp/p/prefs.db"},
        {nullptr, "/xdg", "/home/u", "/xdg/tarrow/preferences.sqlite3"},
        {"", "/xdg", "/home/u", "/xdg/tarrow/preferences.sqlite3"},
        {nullptr, "relative/xdg", "/home/u", "/home/u/.local/share/tarrow/preferences.sqlite3"},
        {nullptr, nullptr, "/home/u", "/home/u/.local/share/tarrow/preferences.sqlite3"},
    };
    auto saved = [](const char* name) {
        // Copied into a string, because the pointer from getenv may not survive the setenv calls
        // that follow.
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto put = [](const char* name, const std::optional<std::string>& v) {
        if (v) setenv(name, v->c_str(), 1);
        else unsetenv(name);
    };
    const char* names[] = {"TARROW_PREFS_PATH", "XDG_DATA_HOME", "HOME"};
    std::optional<std::string> before[3];
    for (int i = 0; i < 3; ++i) before[i] = saved(names[i]);
    for (const Case& c : cases) {
        // Must keep the order of names, since the two arrays are matched by index.
        const char* values[] = {c.prefsPath, c.xdgDataHome, c.home};
        for (int i = 0; i < 3; ++i)
            put(names[i], values[i] ? std::optional<std::string>(values[i]) : std::nullopt);
        // EXPECT rather than ASSERT: leaving early would skip the restoring loop and leave the
        // changed variables to later tests in this process.
        EXPECT_EQ(engine::Prefs::DefaultPath(), fs::path(c.expected));
    }
    for (int i = 0; i < 3; ++i) put(names[i], before[i]);
}

TEST(PrefsFacade, UsesTheFileItIsGiven) {
    TempDir dir;
    engine::Prefs::SetPath(dir / "a.sqlite3");
    engine::Prefs::SetInt("levelReached", 4);
    EXPECT_EQ(engine::Prefs::Path(), dir / "a.sqlite3");
    engine::Prefs::SetPath(dir / "b.sqlite3");
    // The second file must not show values cached from the first.
    EXPECT_FALSE(engine::Prefs::HasKey("levelReached"));
    engine::Prefs::SetPath(dir / "a.sqlite3");
    // Coming back finds 4 and not the default 1, so switching files did not lose the write.
    EXPECT_EQ(engine::Prefs::GetInt("levelReached", 1), 4);
    // The facade's path is global and would outlast this test, while dir goes away with it.
    engine::Prefs::SetPath({});
}

} // namespace
