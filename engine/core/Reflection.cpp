/*
 * Holds the table of registered classes and answers lookups by name or type, walks base chains,
 * lists fields and invokes operations. Registrar objects fill the table through Registry::Add
 * during static initialisation; each gets its entry back and appends fields and operations to it.
 * Later queries climb from a class through ClassInfo::base(), which caches its answer in the
 * entry, as AllFields does. CopyFields and RemapFields work as a pair when a tree is copied: the
 * first copies references as they are, the second then points them into the copy.
 */
#include "engine/core/Reflection.h"

#include <cxxabi.h>

#include <cstdlib>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/ReferenceMap.h"
#include "engine/core/Routine.h"

namespace engine {

namespace {
// `classes` owns the entries; both maps hold plain pointers to them. Each entry has its own heap
// allocation, so those pointers stay good when the vector grows.
struct RegistryTables {
    std::vector<std::unique_ptr<ClassInfo>> classes;
    std::unordered_map<std::string, ClassInfo*> byName;
    std::unordered_map<std::type_index, ClassInfo*> byType;
    std::vector<std::string> nameClashes;  // one line per class whose short name another has already
};
// Built on first use, because registrars in other source files may run before this file's own
// statics would be initialised.
RegistryTables& Tables() {
    static RegistryTables tables;
    return tables;
}
}  // namespace

ClassInfo& Registry::Add(std::unique_ptr<ClassInfo> info) {
    auto& tables = Tables();
    // Taken before `info` is moved from; the move hands over ownership but leaves the ClassInfo at
    // the same address.
    ClassInfo& added = *info;
    // Files name classes by their short name, so two classes may not share one. Registration runs before
    // main, where nothing can be reported well: the clash is kept, and the first world refuses to start.
    if (auto existing = tables.byName.find(added.name); existing != tables.byName.end())
        tables.nameClashes.push_back(fmt::format("'{}': {} and {}", added.name, existing->second->qualifiedName,
                                                 added.qualifiedName));
    else
        tables.byName[added.name] = &added;
    // Done even after a name clash, so lookups by type still reach a class that its short name
    // does not.
    tables.byType[added.type] = &added;
    tables.classes.push_back(std::move(info));
    return added;
}

// Keys are short names and must match exactly: a class registered as "game::Door" is found as
// "Door", not by its qualified name.
const ClassInfo* Registry::Find(std::string_view name) {
    auto& tables = Tables();
    auto found = tables.byName.find(std::string(name));
    return found == tables.byName.end() ? nullptr : found->second;
}

const ClassInfo* Registry::Find(const std::type_info& type) {
    auto& tables = Tables();
    auto found = tables.byType.find(std::type_index(type));
    return found == tables.byType.end() ? nullptr : found->second;
}

const ClassInfo* Registry::Find(std::type_index type) {
    auto& tables = Tables();
    auto found = tables.byType.find(type);
    return found == tables.byType.end() ? nullptr : found->second;
}

// Looks up the exact dynamic type only: an unregistered subclass of a registered class gives null,
// not its base's entry.
const ClassInfo* Registry::Of(const Object& object) { return Find(typeid(object)); }

void Registry::RequireDistinctNames() {
    const std::vector<std::string>& clashes = Tables().nameClashes;
    if (clashes.empty()) return;
    std::string message = "Two registered classes share a short name, which scene and template files name them by: ";
    for (std::size_t i = 0; i < clashes.size(); ++i) message += (i ? "; " : "") + clashes[i];
    message += ". Rename one of each pair (or register it under another name).";
    throw RegistryError(message);
}

std::vector<const ClassInfo*> Registry::All() {
    std::vector<const ClassInfo*> all;
    for (const auto& info : Tables().classes) all.push_back(info.get());
    return all;
}

// The base is looked up on demand rather than in Add, since a derived class may register before
// its base. A void base type means there is none.
const ClassInfo* ClassInfo::base() const {
    if (!m_BaseResolved) {
        m_Base = m_BaseType == std::type_index(typeid(void)) ? nullptr : Registry::Find(m_BaseType);
        // A declared base that was not found is not cached, so the next call looks again; "no
        // base" is cached as a final answer.
        m_BaseResolved = m_Base != nullptr || m_BaseType == std::type_index(typeid(void));
    }
    return m_Base;
}

// Comparing addresses is enough because each class is represented by its own entry. A class counts
// as being itself.
bool ClassInfo::IsA(const ClassInfo& other) const {
    for (const ClassInfo* info = this; info; info = info->base())
        if (info == &other) return true;
    return false;
}

// The result points into the m_Fields vectors of this class and its bases. A field added after the
// first call would be missing from the list, and could move the others and leave its pointers
// dangling.
const std::vector<const FieldInfo*>& ClassInfo::AllFields() const {
    // Registration is over before the first use, so the list is built once.
    if (!m_AllFieldsReady) {
        std::vector<const ClassInfo*> chain;
        for (const ClassInfo* info = this; info; info = info->base()) chain.push_back(info);
        m_AllFields.clear();
        // The chain runs from derived to base, so it is walked backwards: for C derived from B
        // derived from A, the fields come out as A's, B's, C's.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            for (const auto& field : (*it)->m_Fields) m_AllFields.push_back(&field);
        m_AllFieldsReady = true;
    }
    return m_AllFields;
}

// Searches the derived class first, so its field hides a base field of the same name, although
// AllFields lists both.
const FieldInfo* ClassInfo::FindField(std::string_view fieldName) const {
    for (const ClassInfo* info = this; info; info = info->base())
        for (const auto& field : info->m_Fields)
            if (field.name == fieldName) return &field;
    return nullptr;
}

const OperationInfo* ClassInfo::FindOperation(std::string_view operationName) const {
    for (const ClassInfo* info = this; info; info = info->base())
        for (const auto& operation : info->m_Operations)
            if (operation.name == operationName) return &operation;
    return nullptr;
}

const OperationInfo* ClassInfo::FindOperation(const MethodKey& method) const {
    // Routines and operations with an argument are stored with an empty key, so an empty key
    // identifies no operation.
    if (!method) return nullptr;
    for (const ClassInfo* info = this; info; info = info->base())
        for (const auto& operation : info->m_Operations)
            if (operation.method == method) return &operation;
    return nullptr;
}

// For classes both pointers must have been converted from Object*, since the field accessors cast
// them back from void* to Object*.
void CopyFields(const ClassInfo& info, void* destination, const void* source) {
    // The accessor takes a mutable instance, hence the const_cast; the source is only read.
    for (const FieldInfo* field : info.AllFields())
        field->type->copy(field->address(destination), field->address(const_cast<void*>(source)));
}

// References to objects that the map does not contain keep their target, so links out of the
// copied tree survive.
void RemapFields(const ClassInfo& info, void* instance, const ReferenceMap& map) {
    for (const FieldInfo* field : info.AllFields())
        if (field->type->remap) field->type->remap(field->address(instance), map);
}

namespace {
// Converts between the simple argument kinds the way a designer expects (an int where a float is wanted).
bool Convert(const Argument& argument, ArgumentKind kind, Argument& converted) {
    // On success `converted` holds exactly the alternative for `kind`, which ClassBuilder::Extract
    // relies on when it calls std::get. A missing argument (monostate) becomes the kind's zero
    // value: 0, false, an empty string or a null reference.
    switch (kind) {
        case ArgumentKind::None: converted = std::monostate{}; return true;
        case ArgumentKind::Int:
            if (auto* i = std::get_if<int>(&argument)) return converted = *i, true;
            // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
            if (auto* f = std::get_if<float>(&argument)) return converted = static_cast<int>(*f), true;
            if (auto* b = std::get_if<bool>(&argument)) return converted = *b ? 1 : 0, true;
            if (std::holds_alternative<std::monostate>(argument)) return converted = 0, true;
            return false;
        case ArgumentKind::Float:
            if (auto* f = std::get_if<float>(&argument)) return converted = *f, true;
            if (auto* i = std::get_if<int>(&argument)) return converted = static_cast<float>(*i), true;
            if (std::holds_alternative<std::monostate>(argument)) return converted = 0.0f, true;
            return false;
        case ArgumentKind::Bool:
            if (auto* b = std::get_if<bool>(&argument)) return converted = *b, true;
            if (auto* i = std::get_if<int>(&argument)) return converted = *i != 0, true;
            if (std::holds_alternative<std::monostate>(argument)) return converted = false, true;
            return false;
        case ArgumentKind::String:
            if (auto* s = std::get_if<std::string>(&argument)) return converted = *s, true;
            if (std::holds_alternative<std::monostate>(argument)) return converted = std::string(), true;
            return false;
        case ArgumentKind::Object:
            if (auto* o = std::get_if<Ref<Object>>(&argument)) return converted = *o, true;
            if (std::holds_alternative<std::monostate>(argument)) return converted = Ref<Object>(), true;
            return false;
    }
    return false;
}
}  // namespace

// True means that the argument fitted. Routines carry `startRoutine` instead of `invoke`, so
// nothing is run for them here.
bool CallOperation(Object& target, const OperationInfo& operation, const Argument& argument) {
    Argument converted;
    if (!Convert(argument, operation.argument, converted)) {
        Log::Error("{}: the argument does not fit the operation's parameter", operation.name);
        return false;
    }
    if (operation.invoke) operation.invoke(target, converted);
    return true;
}

namespace detail {

std::string ShortTypeName(std::string_view qualified) {
    // Mangled names from typeid are never passed here unreadable: keep the last identifier.
    std::size_t colon = qualified.rfind("::");
    // "Tarrow::Core::IDamage" becomes "IDamage"; a name without "::" is kept whole.
    std::string_view shortName = colon == std::string_view::npos ? qualified : qualified.substr(colon + 2);
    while (!shortName.empty() && (shortName.front() == ' ')) shortName.remove_prefix(1);
    return std::string(shortName);
}

std::string ReadableTypeName(const std::type_info& type) {
    if (const ClassInfo* info = Registry::Find(type)) return info->name;
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, so it must be released with std::free, not
    // delete. If demangling fails, the raw type name is used instead.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                      std::free);
    return ShortTypeName(status == 0 && demangled ? demangled.get() : type.name());
}

// Called through the descriptor when needed, not while it is built: a field's descriptor may be
// made before the record type has registered.
const ClassInfo* StructInfoOf(const std::type_info& type) { return Registry::Find(type); }

Object* CopyOf(const ReferenceMap& map, Object* source) {
    auto found = map.find(source);
    return found == map.end() ? nullptr : found->second;
}

}  // namespace detail
}  // namespace engine
