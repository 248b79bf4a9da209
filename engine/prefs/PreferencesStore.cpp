// The preferences store on SQLite: one table of (key, type, value); every write is its own
// transaction in WAL mode with full sync, so a value is on disk once Set* returns.
#include "engine/prefs/Prefs.h"

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <map>
#include <system_error>
#include <variant>
#include <vector>

#include "engine/core/Log.h"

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
fs::path MoveAside(const fs::path& file) {
    fs::path aside = AsidePath(file);
    std::error_code ec;
    bool moved = false;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::path from = file.string() + suffix;
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        fs::rename(from, aside.string() + suffix, ec);
        if (ec) {
            Log::Error("Preferences: could not move {} aside: {}", from.string(), ec.message());
            return {};
        }
        moved = true;
    }
    return moved ? aside : fs::path{};
}

} // namespace

struct PreferencesStore::Impl {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* eraseAll = nullptr;
    std::map<std::string, Value, std::less<>> values;
    int failCode = SQLITE_OK; // of the last failed Open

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

    bool Exec(const char* sql, std::string& error) {
        char* message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
        error = message ? message : LastError();
        sqlite3_free(message);
        return false;
    }

    // A one-row, one-column query's text (PRAGMA answers).
    bool QueryText(const char* sql, std::string& out, std::string& error) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            error = LastError();
            return false;
        }
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            out = text ? reinterpret_cast<const char*>(text) : "";
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_ROW) {
            error = LastError();
            return false;
        }
        return true;
    }

    // Reads every row it can into `into`; stops at the first unreadable one. Returns whether all were read.
    bool ReadRows(std::map<std::string, Value, std::less<>>& into, std::string& error) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM preferences", -1, &stmt, nullptr) != SQLITE_OK) {
            error = LastError();
            return false;
        }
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
        if (!complete) error = LastError();
        sqlite3_finalize(stmt);
        return complete;
    }

    // Opens `file` as a store and loads it. On failure `salvaged` holds whatever rows were readable.
    bool Open(const fs::path& file, std::map<std::string, Value, std::less<>>& salvaged, std::string& error) {
        Close();
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
            error = LastError();
            failCode = db ? sqlite3_errcode(db) : SQLITE_NOMEM;
            Close();
            return false;
        }
        sqlite3_busy_timeout(db, 2000);
        // Read everything before changing anything, so a foreign or damaged file is moved aside
        // exactly as it was found.
        std::string check, table, mode;
        bool ok = QueryText("PRAGMA quick_check", check, error);
        if (ok && check != "ok") {
            error = "integrity check failed: " + check;
            ok = false;
        }
        std::map<std::string, Value, std::less<>> rows;
        bool hasTable = QueryText("SELECT count(*) FROM sqlite_master WHERE name = 'preferences'", table, error) &&
                        table != "0";
        if (hasTable) {
            std::string readError;
            bool readAll = ReadRows(rows, readError);
            if (ok && !readAll) error = readError;
            ok = ok && readAll;
        }
        ok = ok && QueryText("PRAGMA journal_mode=WAL", mode, error) && Exec("PRAGMA synchronous=FULL", error);
        if (ok && mode != "wal") {
            error = "cannot use write-ahead logging (journal mode " + mode + ")";
            ok = false;
        }
        ok = ok &&
             Exec("CREATE TABLE IF NOT EXISTS preferences ("
                  "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID",
                  error) &&
             Prepare("INSERT INTO preferences(key, type, value) VALUES(?1, ?2, ?3) "
                     "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                     &upsert, error) &&
             Prepare("DELETE FROM preferences WHERE key = ?1", &erase, error) &&
             Prepare("DELETE FROM preferences", &eraseAll, error);
        if (!ok) {
            salvaged = std::move(rows);
            failCode = sqlite3_errcode(db);
            Close();
            return false;
        }
        values = std::move(rows);
        return true;
    }

    bool Prepare(const char* sql, sqlite3_stmt** stmt, std::string& error) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) == SQLITE_OK) return true;
        error = LastError();
        return false;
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
        std::map<std::string, Value, std::less<>> ignored;
        std::string freshError;
        if (aside.empty() || !Open(file, ignored, freshError)) {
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
    std::error_code ec;
    if (m_File.has_parent_path()) fs::create_directories(m_File.parent_path(), ec);

    std::map<std::string, Value, std::less<>> salvaged;
    std::string error;
    if (m_Impl->Open(m_File, salvaged, error)) return;

    // A file that is there but unusable is moved aside; a file that cannot even be created means
    // the disk is unusable and the values live in memory for this run.
    // A store locked by another running game is not corrupt: leave it alone.
    bool locked = m_Impl->failCode == SQLITE_BUSY || m_Impl->failCode == SQLITE_LOCKED;
    if (locked || !fs::exists(fs::symlink_status(m_File, ec))) {
        Log::Error("Preferences: cannot use the store {} ({}); values are kept for this run only",
                      m_File.string(), error);
        return;
    }
    fs::path aside = MoveAside(m_File);
    std::map<std::string, Value, std::less<>> ignored;
    std::string freshError;
    if (aside.empty() || !m_Impl->Open(m_File, ignored, freshError)) {
        Log::Error("Preferences: the store {} is unreadable ({}) and no fresh one could be made; "
                      "values are kept for this run only",
                      m_File.string(), error);
        m_Impl->values = std::move(salvaged);
        return;
    }
    Log::Warning("Preferences: the store {} was unreadable ({}); moved it to {} and started a fresh one "
                 "({} values carried over)",
                 m_File.string(), error, aside.string(), salvaged.size());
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
