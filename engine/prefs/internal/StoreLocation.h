// What lies at a preferences store's path, looked at before SQLite is given it: whether the store can be
// written, only read, or not used at all. Nothing at the path is changed; only missing folders are made.
#pragma once

#include <filesystem>
#include <string>

namespace engine {

struct StoreLocation {
    enum class Kind {
        Writable,  // a regular file (or nothing yet) in a folder that can be written
        ReadOnly,  // the file or its folder cannot be written: read what is there, keep changes in memory
        Unusable,  // a folder, a special file, or a path through something that is not a folder
    };
    Kind kind = Kind::Unusable;
    bool exists = false;  // a regular file is there (through links)
    std::string reason;   // why it is read-only or unusable, for the log
};

// Makes the store's missing folders, then says what the path holds. Links are followed: a link to a
// store is that store. Writability is asked of the system (access), so a read-only mount or an immutable
// file counts as read-only even for the superuser.
StoreLocation InspectStoreLocation(const std::filesystem::path& file);

} // namespace engine
