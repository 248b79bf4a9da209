// The preferences store: integers, floats and texts by key, kept on disk across runs.
// Every write is durable when it returns; a corrupt store file is moved aside and a fresh one used.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// One store file. Reads come from memory; each write goes to disk (SQLite, WAL, full sync) before
// it returns. Opening never fails:
// - a regular file that fails the integrity check (or is some other program's database) is moved
//   aside to <file>.corrupt-<time> with a warning, and the rows that can still be read are carried over;
// - a read-only store (the file or its folder cannot be written, even by the superuser: a read-only
//   mount, an immutable file) is read, and changes are kept in memory for the run, with one warning;
// - anything else (a folder or special file at the path, a folder that cannot be made, a store locked
//   by another program, disk errors) keeps the values in memory for the run, with one error.
// Nothing at the path is moved or removed except a corrupt regular file.
// Values keep their type: GetInt of a float key gives the default.
class PreferencesStore {
public:
    explicit PreferencesStore(std::filesystem::path file);
    ~PreferencesStore();
    PreferencesStore(const PreferencesStore&) = delete;
    PreferencesStore& operator=(const PreferencesStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Writes are already durable; this folds the write-ahead log into the main file.
    void Save();

    const std::filesystem::path& file() const { return m_File; }
    // False when values are kept for this run only (a read-only or unusable store).
    bool persistent() const;

private:
    struct Impl;
    std::filesystem::path m_File;
    std::unique_ptr<Impl> m_Impl;
};

// The game's store, opened on first use at Prefs::DefaultPath() unless a path was set.
class Prefs {
public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static void Save();

    // Uses this file from now on (closing the store in use). An empty path means the default.
    static void SetPath(std::filesystem::path file);
    static std::filesystem::path Path();
    // $TARROW_PREFS_PATH, else $XDG_DATA_HOME/tarrow/preferences.sqlite3,
    // else ~/.local/share/tarrow/preferences.sqlite3.
    static std::filesystem::path DefaultPath();
    static PreferencesStore& Store();
};

} // namespace engine
