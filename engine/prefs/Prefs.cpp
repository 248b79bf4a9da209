// The game's preferences store: one PreferencesStore opened on first use.
#include "engine/prefs/Prefs.h"

#include <cstdlib>

#include "engine/files/Files.h"

namespace engine {
namespace {

// Empty means no path was set, so Path() falls back to DefaultPath().
std::filesystem::path g_Path;
// Null until Store() is first called, and null again after SetPath().
std::unique_ptr<PreferencesStore> g_Store;

std::filesystem::path FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and one set to nothing both give an empty path, so callers need only test
    // empty().
    return value && *value ? std::filesystem::path(value) : std::filesystem::path{};
}

} // namespace

std::filesystem::path Prefs::DefaultPath() {
    if (auto explicitPath = FromEnvironment("TARROW_PREFS_PATH"); !explicitPath.empty()) return explicitPath;
    // On Android: the app's internal storage, private to it and kept until it is uninstalled.
    if (auto internal = Files::InternalStorage(); !internal.empty()) return internal / "preferences.sqlite3";
    // XDG says a relative XDG_DATA_HOME is invalid and must be ignored.
    std::filesystem::path dataHome = FromEnvironment("XDG_DATA_HOME");
    // With XDG_DATA_HOME=data and HOME=/home/player this gives /home/player/.local/share; with
    // HOME empty too, the store lands under the working directory.
    if (dataHome.empty() || dataHome.is_relative()) {
        std::filesystem::path home = FromEnvironment("HOME");
        dataHome = home.empty() ? std::filesystem::path(".") : home / ".local" / "share";
    }
    return dataHome / "tarrow" / "preferences.sqlite3";
}

void Prefs::SetPath(std::filesystem::path file) {
    // Closes the old store before the path changes. References got earlier from Store() dangle
    // after this, so callers must fetch it again. The new file is not opened until the next
    // access.
    g_Store.reset();
    g_Path = std::move(file);
}

std::filesystem::path Prefs::Path() { return g_Path.empty() ? DefaultPath() : g_Path; }

PreferencesStore& Prefs::Store() {
    // Path() is read only when there is no store, so the file stays the same until SetPath() drops
    // it.
    if (!g_Store) g_Store = std::make_unique<PreferencesStore>(Path());
    return *g_Store;
}

// This and the calls below go through Store(), so even a read or HasKey() opens the store if it is
// not open yet.
int Prefs::GetInt(std::string_view key, int defaultValue) { return Store().GetInt(key, defaultValue); }
float Prefs::GetFloat(std::string_view key, float defaultValue) { return Store().GetFloat(key, defaultValue); }
std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Store().GetString(key, defaultValue);
}
void Prefs::SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
void Prefs::SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
void Prefs::SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
bool Prefs::HasKey(std::string_view key) { return Store().HasKey(key); }
void Prefs::DeleteKey(std::string_view key) { Store().DeleteKey(key); }
void Prefs::DeleteAll() { Store().DeleteAll(); }
void Prefs::Save() { Store().Save(); }

} // namespace engine
