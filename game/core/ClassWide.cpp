#include "game/core/ClassWide.h"

#include <algorithm>
#include <vector>

namespace Tarrow::Core {

namespace {
struct Entry {
    void* m_Value;
    ClassWideValues::Resetter m_Reset;
};
// The list itself: made by the first value that joins it, so it outlives every value (they leave it as they go).
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}
}  // namespace

void ClassWideValues::Add(void* value, Resetter reset) { Entries().push_back({value, reset}); }

void ClassWideValues::Remove(void* value) {
    std::erase_if(Entries(), [value](const Entry& entry) { return entry.m_Value == value; });
}

void ClassWideValues::ResetAll() {
    for (const Entry& entry : Entries()) entry.m_Reset(entry.m_Value);
}

}  // namespace Tarrow::Core
