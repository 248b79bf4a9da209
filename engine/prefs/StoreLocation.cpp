// Looks at a preferences store's path: its folder, what kind of file is there, and whether it may be written.
#include "engine/prefs/internal/StoreLocation.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <unistd.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

const char* Describe(fs::file_type type) {
    switch (type) {
    case fs::file_type::directory: return "a folder";
    case fs::file_type::fifo: return "a named pipe";
    case fs::file_type::socket: return "a socket";
    case fs::file_type::character:
    case fs::file_type::block: return "a device";
    default: return "not a regular file";
    }
}

// access() asks the kernel, which also refuses the superuser a write to a read-only mount or an immutable file.
bool Writable(const fs::path& path, std::string& why) {
    if (access(path.c_str(), W_OK) == 0) return true;
    why = std::strerror(errno);
    return false;
}

} // namespace

StoreLocation InspectStoreLocation(const fs::path& file) {
    StoreLocation location;
    std::error_code ec;
    fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec || !fs::is_directory(folder)) {
            location.reason = "its folder " + folder.string() + " cannot be made (" +
                              (ec ? ec.message() : std::string("something else is in the way")) + ")";
            return location;
        }
    }

    fs::file_status status = fs::status(file, ec);
    std::string why;
    if (status.type() == fs::file_type::not_found) {
        if (Writable(folder, why)) {
            location.kind = StoreLocation::Kind::Writable;
        } else {
            location.kind = StoreLocation::Kind::ReadOnly;
            location.reason = "its folder " + folder.string() + " is not writable: " + why;
        }
        return location;
    }
    if (ec) {
        location.reason = "it cannot be looked at (" + ec.message() + ")";
        return location;
    }
    if (status.type() != fs::file_type::regular) {
        location.reason = std::string("it is ") + Describe(status.type()) + ", not a store file";
        return location;
    }
    location.exists = true;
    // Write-ahead logging needs the folder too: the log and its index are made beside the file.
    if (!Writable(file, why)) {
        location.kind = StoreLocation::Kind::ReadOnly;
        location.reason = "the file is not writable: " + why;
    } else if (!Writable(folder, why)) {
        location.kind = StoreLocation::Kind::ReadOnly;
        location.reason = "its folder " + folder.string() + " is not writable: " + why;
    } else {
        location.kind = StoreLocation::Kind::Writable;
    }
    return location;
}

} // namespace engine
