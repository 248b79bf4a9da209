#include "game/core/ClassWide.h"

#include <algorithm>
#include <vector>

namespace Tarrow::Core {

namespace {
struct Entry {
    const char* name;
    void* value;
    ClassWideValues::Resetter reset;
};
// The list itself: made by the first value that joins it, so it outlives every value (they leave it as they go).
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}
}  // namespace

void ClassWideValues::Add(const char* name, void* value, Resetter reset) { Entries().push_back({name, value, reset}); }

void ClassWideValues::Remove(void* value) {
    std::erase_if(Entries(), [value](const Entry& entry) { return entry.value == value; });
}

void ClassWideValues::ResetAll() {
    for (const Entry& entry : Entries()) entry.reset(entry.value);
}

}  // namespace Tarrow::Core
