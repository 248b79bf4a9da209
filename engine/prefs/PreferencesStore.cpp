// The preferences store on SQLite: one table of (key, type, value); every write is its own
// transaction in WAL mode with full sync, so a value is on disk once Set* returns.
#include "engine/prefs/Prefs.h"

#include <sqlite3.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <map>
#include <optional>
#include <system_error>
#include <variant>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/internal/StoreLocation.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The type column keeps GetInt/GetFloat/GetString apart and lets a NaN float (which SQLite
// stores as NULL) come back as a float.
enum class ValueType : int { Int = 0, Float = 1, Text = 2 };
using Value = std::variant<int, float, std::string>;

ValueType TypeOf(const Value& v) { return static_cast<ValueType>(v.index()); }

std::string TimeStamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// A path beside `file` that does not exist yet: file.corrupt-<time>[-n].
fs::path AsidePath(const fs::path& file) {
    std::string base = file.string() + ".corrupt-" + TimeStamp();
    fs::path candidate = base;
    std::error_code ec;
    for (int n = 1; fs::exists(candidate, ec) || fs::exists(candidate.string() + "-wal", ec); ++n)
        candidate = base + "-" + std::to_string(n);
    return candidate;
}


// Moves the store file and its WAL companions aside. Returns the new main path (empty if nothing moved).
// Only a regular file is ever moved: whatever else is at the path is the user's and stays where it is.
fs::path MoveAside(const fs::path& file) {
    std::error_code ec;
    if (fs::symlink_status(file, ec).type() != fs::file_type::regular) {
        Log::Error("Preferences: {} is not a regular file, so it is left where it is", file.string());
        return {};
    }
    fs::path aside = AsidePath(file);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::path from = file.string() + suffix;
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        fs::rename(from, aside.string() + suffix, ec);
        if (ec) {
            Log::Error("Preferences: could not move {} aside: {}", from.string(), ec.message());
            return {};
        }
    }
    return aside;
}

// A URI that opens `file` as a file nobody changes: SQLite then reads a write-ahead-logged store without
// making the log's index, which a read-only folder cannot hold.
std::string UnchangingFileUri(const fs::path& file) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : file.string()) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri + "?immutable=1";
}

// A log that holds something means the main file alone is not the whole store.
bool HasLog(const fs::path& file) {
    std::error_code ec;
    auto size = fs::file_size(file.string() + "-wal", ec);
    return !ec && size > 0;
}

using Rows = std::map<std::string, Value, std::less<>>;

// How opening a store went. Only Corrupt allows moving the file aside.
enum class Outcome {
    Opened,    // read and ready for writes
    ReadOnly,  // read; writes stay in memory
    Corrupt,   // the file is damaged or not a preferences store
    Unusable,  // anything else (locked, unreadable folder, disk errors): the file is left alone
};

Outcome OutcomeOf(int code) {
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return Outcome::Corrupt;
    case SQLITE_READONLY: return Outcome::ReadOnly;
    default: return Outcome::Unusable;
    }
}

struct Loaded {
    Outcome outcome = Outcome::Unusable;
    std::string error;  // what went wrong, when not Opened
    Rows rows;          // every row that could be read, whatever the outcome
};

} // namespace

struct PreferencesStore::Impl {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* eraseAll = nullptr;
    Rows values;

    ~Impl() { Close(); }

    void Close() {
        for (sqlite3_stmt** s : {&upsert, &erase, &eraseAll}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
        if (db) sqlite3_close(db);
        db = nullptr;
    }

    std::string LastError() const { return db ? sqlite3_errmsg(db) : "out of memory"; }
    int LastCode() const { return db ? sqlite3_errcode(db) : SQLITE_NOMEM; }

    // Records the connection's last error in `into` as `outcome` (by default as its code says).
    bool Fail(Loaded& into, std::optional<Outcome> outcome = std::nullopt) const {
        into.outcome = outcome.value_or(OutcomeOf(LastCode()));
        into.error = LastError();
        return false;
    }

    bool Exec(const char* sql, Loaded& into) {
        char* message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
        Fail(into);
        if (message) into.error = message;
        sqlite3_free(message);
        return false;
    }

    bool Exec(const char* sql, std::string& error) {
        Loaded result;
        if (Exec(sql, result)) return true;
        error = result.error;
        return false;
    }

    // A one-row, one-column query's text (PRAGMA answers).
    bool QueryText(const char* sql, std::string& out, Loaded& into) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) return Fail(into);
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            out = text ? reinterpret_cast<const char*>(text) : "";
        } else {
            Fail(into);
        }
        sqlite3_finalize(stmt);
        return rc == SQLITE_ROW;
    }

    // Reads every row it can into `into`; stops at the first unreadable one. Returns whether all were read.
    bool ReadRows(Rows& into, Loaded& failure) {
        sqlite3_stmt* stmt = nullptr;
        // A table of that name without these columns belongs to some other program.
        if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM preferences", -1, &stmt, nullptr) != SQLITE_OK)
            return Fail(failure, LastCode() == SQLITE_ERROR ? Outcome::Corrupt : OutcomeOf(LastCode()));
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const unsigned char* keyText = sqlite3_column_text(stmt, 0);
            if (!keyText) continue;
            std::string key(reinterpret_cast<const char*>(keyText), sqlite3_column_bytes(stmt, 0));
            switch (static_cast<ValueType>(sqlite3_column_int(stmt, 1))) {
            case ValueType::Int:
                into[key] = static_cast<int>(sqlite3_column_int64(stmt, 2));
                break;
            case ValueType::Float:
                into[key] = sqlite3_column_type(stmt, 2) == SQLITE_NULL
                                ? std::numeric_limits<float>::quiet_NaN()
                                : static_cast<float>(sqlite3_column_double(stmt, 2));
                break;
            case ValueType::Text: {
                const unsigned char* text = sqlite3_column_text(stmt, 2);
                into[key] = std::string(text ? reinterpret_cast<const char*>(text) : "",
                                        sqlite3_column_bytes(stmt, 2));
                break;
            }
            default:
                Log::Warning("Preferences: key '{}' has an unknown type and is ignored", key);
            }
        }
        bool complete = rc == SQLITE_DONE;
        if (!complete) Fail(failure);
        sqlite3_finalize(stmt);
        return complete;
    }

    bool Connect(const std::string& name, int flags, Loaded& into) {
        Close();
        if (sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 2000);
            return true;
        }
        Fail(into);
        Close();
        return false;
    }

    // Checks the file and reads its rows, changing nothing. Whatever the result, `into.rows` holds the
    // rows that could be read.
    bool Read(Loaded& into) {
        into.rows.clear();
        std::string check, table;
        Loaded failure;
        bool ok = QueryText("PRAGMA quick_check", check, failure);
        if (ok && check != "ok") {
            failure.outcome = Outcome::Corrupt;
            failure.error = "integrity check failed: " + check;
            ok = false;
        }
        // Rows are read even from a file that failed the check, to carry them over into a fresh store.
        Loaded tableFailure;
        bool hasTable = QueryText("SELECT count(*) FROM sqlite_master WHERE name = 'preferences'", table,
                                  tableFailure) &&
                        table != "0";
        if (ok && !tableFailure.error.empty()) {
            failure = tableFailure;
            ok = false;
        }
        if (hasTable) {
            Loaded readFailure;
            bool readAll = ReadRows(into.rows, readFailure);
            if (ok && !readAll) failure = readFailure;
            ok = ok && readAll;
        }
        if (!ok) {
            into.outcome = failure.outcome;
            into.error = failure.error;
        }
        return ok;
    }

    // Reads a store that may not be written, and closes it again. With no log to replay, the main file
    // alone is the whole store and is read as a file nobody changes: SQLite then makes no log or log index
    // beside it (which a read-only folder could not hold anyway).
    Loaded OpenReadOnly(const fs::path& file) {
        Loaded result;
        bool read = HasLog(file) ? Connect(file.string(), SQLITE_OPEN_READONLY, result)
                                 : Connect(UnchangingFileUri(file), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, result);
        read = read && Read(result);
        Close();
        if (read) {
            result.outcome = Outcome::ReadOnly;
            result.error = "the file is not writable";
        } else if (result.outcome == Outcome::ReadOnly) {
            result.outcome = Outcome::Unusable;  // nothing could be read: no values to offer
        }
        return result;
    }

    // Opens `file` as a store and loads it; a read-only one is read and closed again.
    Loaded Open(const fs::path& file, bool readOnly) {
        if (readOnly) return OpenReadOnly(file);
        Loaded result;
        if (!Connect(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, result)) return result;
        // SQLite quietly falls back to reading a file it may not write.
        if (sqlite3_db_readonly(db, "main") == 1) return OpenReadOnly(file);
        // Read everything before changing anything, so a foreign or damaged file is moved aside
        // exactly as it was found.
        if (!Read(result)) {
            if (result.outcome == Outcome::ReadOnly) result.outcome = Outcome::Unusable;
            Close();
            return result;
        }
        std::string mode;
        bool ok = QueryText("PRAGMA journal_mode=WAL", mode, result) && Exec("PRAGMA synchronous=FULL", result);
        if (ok && mode != "wal") {
            // A file system without shared memory, say: nothing wrong with the file itself.
            result.outcome = Outcome::Unusable;
            result.error = "cannot use write-ahead logging (journal mode " + mode + ")";
            ok = false;
        }
        ok = ok &&
             Exec("CREATE TABLE IF NOT EXISTS preferences ("
                  "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID",
                  result) &&
             Prepare("INSERT INTO preferences(key, type, value) VALUES(?1, ?2, ?3) "
                     "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                     &upsert, result) &&
             Prepare("DELETE FROM preferences WHERE key = ?1", &erase, result) &&
             Prepare("DELETE FROM preferences", &eraseAll, result);
        if (!ok) {
            Close();
            return result;
        }
        result.outcome = Outcome::Opened;
        result.error.clear();
        values = result.rows;
        return result;
    }

    // Our statements fail to prepare on a table of that name laid out by some other program.
    bool Prepare(const char* sql, sqlite3_stmt** stmt, Loaded& into) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) == SQLITE_OK) return true;
        return Fail(into, LastCode() == SQLITE_ERROR ? Outcome::Corrupt : OutcomeOf(LastCode()));
    }

    int Step(sqlite3_stmt* stmt) {
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rc;
    }

    int WriteRow(std::string_view key, const Value& value) {
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(upsert, 2, static_cast<int>(TypeOf(value)));
        if (const int* i = std::get_if<int>(&value)) sqlite3_bind_int64(upsert, 3, *i);
        else if (const float* f = std::get_if<float>(&value)) {
            if (std::isnan(*f)) sqlite3_bind_null(upsert, 3);
            else sqlite3_bind_double(upsert, 3, *f);
        } else {
            const std::string& s = std::get<std::string>(value);
            sqlite3_bind_text(upsert, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        return Step(upsert);
    }

    void Set(const fs::path& file, std::string_view key, Value value) {
        auto it = values.find(key);
        if (it != values.end()) it->second = value;
        else values.emplace(std::string(key), value);
        if (db) WriteOrRecover(file, WriteRow(key, value), "save '" + std::string(key) + "'");
    }

    // A store that turns out corrupt while running is replaced by a fresh file holding every
    // value written so far, so nothing written is lost.
    void WriteOrRecover(const fs::path& file, int rc, std::string_view what) {
        if (rc == SQLITE_DONE) return;
        std::string error = LastError();
        if (rc != SQLITE_CORRUPT && rc != SQLITE_NOTADB) {
            Log::Error("Preferences: could not {} in {}: {}; the value is kept for this run only", what,
                          file.string(), error);
            return;
        }
        auto kept = std::move(values);
        Close();
        fs::path aside = MoveAside(file);
        if (aside.empty() || Open(file, false).outcome != Outcome::Opened) {
            Log::Error("Preferences: the store {} became unreadable ({}); values are kept for this run only",
                          file.string(), error);
            values = std::move(kept);
            return;
        }
        Log::Warning("Preferences: the store {} became unreadable ({}); moved it to {} and rewrote {} values",
                     file.string(), error, aside.string(), kept.size());
        for (auto& [key, value] : kept) WriteRow(key, value);
        values = std::move(kept);
    }
};


PreferencesStore::PreferencesStore(std::filesystem::path file) : m_File(std::move(file)), m_Impl(std::make_unique<Impl>()) {
    // Only a regular file that fails its check is ever moved aside; anything else at the path is left
    // exactly as it is, and the values live in memory for this run.
    StoreLocation location = InspectStoreLocation(m_File);
    if (location.kind == StoreLocation::Kind::Unusable) {
        Log::Error("Preferences: cannot use the store {}: {}; values are kept for this run only "
                   "(TARROW_PREFS_PATH chooses another file)",
                   m_File.string(), location.reason);
        return;
    }
    bool readOnly = location.kind == StoreLocation::Kind::ReadOnly;
    if (readOnly && !location.exists) {
        Log::Warning("Preferences: the store {} cannot be made ({}); changes are kept for this run only",
                     m_File.string(), location.reason);
        return;
    }
    Loaded loaded = m_Impl->Open(m_File, readOnly);
    if (readOnly && loaded.outcome == Outcome::ReadOnly) loaded.error = location.reason;

    switch (loaded.outcome) {
    case Outcome::Opened:
        return;
    case Outcome::ReadOnly:
        Log::Warning("Preferences: the store {} is read-only ({}); its values are used, and changes are kept for "
                     "this run only",
                     m_File.string(), loaded.error);
        m_Impl->values = std::move(loaded.rows);
        return;
    case Outcome::Unusable:
        // A store locked by another running game, a disk error: not corrupt, so left alone.
        Log::Error("Preferences: cannot use the store {} ({}); values are kept for this run only",
                   m_File.string(), loaded.error);
        m_Impl->values = std::move(loaded.rows);
        return;
    case Outcome::Corrupt:
        break;
    }

    Rows salvaged = std::move(loaded.rows);
    fs::path aside = MoveAside(m_File);
    if (aside.empty() || m_Impl->Open(m_File, false).outcome != Outcome::Opened) {
        m_Impl->Close();
        Log::Error("Preferences: the store {} is unreadable ({}) and no fresh one could be made; "
                      "values are kept for this run only",
                      m_File.string(), loaded.error);
        m_Impl->values = std::move(salvaged);
        return;
    }
    Log::Warning("Preferences: the store {} was unreadable ({}); moved it to {} and started a fresh one "
                 "({} values carried over)",
                 m_File.string(), loaded.error, aside.string(), salvaged.size());
    for (auto& [key, value] : salvaged) {
        m_Impl->WriteRow(key, value);
        m_Impl->values[key] = value;
    }
}

PreferencesStore::~PreferencesStore() = default;

bool PreferencesStore::persistent() const { return m_Impl->db != nullptr; }

namespace {
template <class T>
T Lookup(const std::map<std::string, Value, std::less<>>& values, std::string_view key, T defaultValue) {
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    const T* v = std::get_if<T>(&it->second);
    return v ? *v : defaultValue;
}
} // namespace

int PreferencesStore::GetInt(std::string_view key, int defaultValue) const {
    return Lookup<int>(m_Impl->values, key, defaultValue);
}
float PreferencesStore::GetFloat(std::string_view key, float defaultValue) const {
    return Lookup<float>(m_Impl->values, key, defaultValue);
}
std::string PreferencesStore::GetString(std::string_view key, std::string_view defaultValue) const {
    return Lookup<std::string>(m_Impl->values, key, std::string(defaultValue));
}
bool PreferencesStore::HasKey(std::string_view key) const { return m_Impl->values.contains(key); }

void PreferencesStore::SetInt(std::string_view key, int value) { m_Impl->Set(m_File, key, value); }
void PreferencesStore::SetFloat(std::string_view key, float value) { m_Impl->Set(m_File, key, value); }
void PreferencesStore::SetString(std::string_view key, std::string_view value) {
    m_Impl->Set(m_File, key, std::string(value));
}

void PreferencesStore::DeleteKey(std::string_view key) {
    auto it = m_Impl->values.find(key);
    if (it == m_Impl->values.end()) return;
    m_Impl->values.erase(it);
    if (!m_Impl->db) return;
    sqlite3_bind_text(m_Impl->erase, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    m_Impl->WriteOrRecover(m_File, m_Impl->Step(m_Impl->erase), "delete '" + std::string(key) + "'");
}

void PreferencesStore::DeleteAll() {
    m_Impl->values.clear();
    if (m_Impl->db) m_Impl->WriteOrRecover(m_File, m_Impl->Step(m_Impl->eraseAll), "delete every key");
}

void PreferencesStore::Save() {
    std::string error;
    if (m_Impl->db && !m_Impl->Exec("PRAGMA wal_checkpoint(TRUNCATE)", error))
        Log::Warning("Preferences: could not fold the log into {}: {}", m_File.string(), error);
}

} // namespace engine
