// A data file's parsed JSON (simdjson's document) and the ways the loaders read it: values by key in the
// order the loader has always met them, descriptions of values for messages, and the files it refers to.
#pragma once

#include <simdjson.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/Data.h"

namespace engine {

// A value of a parsed data file; valid while its JsonDocument lives.
using JsonValue = simdjson::dom::element;
using JsonObject = simdjson::dom::object;
using JsonArray = simdjson::dom::array;

class JsonDocument {
public:
    JsonDocument();
    ~JsonDocument();  // its memory is kept for the next file read, as a reused parser keeps its own
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

    JsonValue root() const { return m_Document.root(); }
    // Every text of a "template" or "asset" key, in file order: the files the document leads to.
    const std::vector<std::string_view>& fileReferences() const { return m_FileReferences; }

private:
    friend std::shared_ptr<const JsonDocument> ParseDataFile(std::string_view, std::string_view, DataError&);
    simdjson::dom::document m_Document;
    std::vector<std::string_view> m_FileReferences;  // into the document's strings
};

// ---- reading values ----------------------------------------------------------------------------------------

inline bool IsInteger(const JsonValue& value) { return value.is_int64() || value.is_uint64(); }
inline bool IsNumber(const JsonValue& value) { return value.is_number(); }
inline bool IsStructured(const JsonValue& value) { return value.is_object() || value.is_array(); }
// The value as a double (numbers only).
inline double NumberOf(const JsonValue& value) {
    if (value.is_double()) return value.get_double().value_unsafe();
    if (value.is_int64()) return static_cast<double>(value.get_int64().value_unsafe());
    return static_cast<double>(value.get_uint64().value_unsafe());
}
// An integer as a long long; a number beyond it wraps, as a cast of it would.
inline long long IntegerOf(const JsonValue& value) {
    if (value.is_int64()) return value.get_int64().value_unsafe();
    return static_cast<long long>(value.get_uint64().value_unsafe());
}
inline std::string_view TextOf(const JsonValue& value) { return value.get_string().value_unsafe(); }
// An array's or object's items (by value: simdjson's results are temporaries).
inline JsonArray ArrayOf(const JsonValue& value) { return value.get_array().value_unsafe(); }
inline JsonObject ObjectOf(const JsonValue& value) { return value.get_object().value_unsafe(); }
inline std::size_t SizeOf(const JsonValue& value) {
    if (value.is_array()) return ArrayOf(value).size();
    if (value.is_object()) return ObjectOf(value).size();
    return 0;
}
// The member of an object by key, or nothing (also for a value that is not an object).
inline bool Member(const JsonValue& object, std::string_view key, JsonValue& found) {
    if (!object.is_object()) return false;
    return !ObjectOf(object).at_key(key).get(found);
}
inline bool HasMember(const JsonValue& object, std::string_view key) {
    JsonValue ignored;
    return Member(object, key, ignored);
}

// "string", "number", "object" ...: the names the messages have always used.
const char* TypeNameOf(const JsonValue& value);
// The value written as JSON (as nlohmann writes it, for the same messages).
std::string Dump(const JsonValue& value);
// The value as an nlohmann document, for tools that compare the two parsers.
Json ToJson(const JsonValue& value);

// An object's members sorted by key (byte order), which is the order they have always been read in (and
// the order files are written in, so that sorting is mostly a check). Keys and values stay in the document.
class SortedMembers {
public:
    struct Entry {
        std::string_view key;
        JsonValue value;
    };
    explicit SortedMembers(const JsonValue& object);
    SortedMembers(const SortedMembers&) = delete;
    SortedMembers& operator=(const SortedMembers&) = delete;
    const Entry* begin() const { return m_Entries; }
    const Entry* end() const { return m_Entries + m_Size; }
    std::size_t size() const { return m_Size; }
    // The value of a key, or null when the object has no such key.
    const JsonValue* Find(std::string_view key) const {
        for (const Entry& entry : *this)
            if (entry.key == key) return &entry.value;
        return nullptr;
    }

private:
    static constexpr std::size_t kInline = 16;  // objects of data files are small: no allocation for them
    Entry m_Inline[kInline];
    std::vector<Entry> m_Spill;
    Entry* m_Entries = m_Inline;
    std::size_t m_Size = 0;
};

// ---- places ------------------------------------------------------------------------------------------------

// Where values sit in a file, kept as steps from the root so that a JSON pointer is only written when
// a message needs it. Keys must outlive the steps (keys of the document, or literals).
class JsonPlaces {
public:
    using Place = int;
    static constexpr Place kRoot = -1;

    Place Key(Place parent, std::string_view key);
    Place Index(Place parent, std::size_t index);
    // "/objects/3/components/0"; "" for the root.
    std::string Pointer(Place place) const;
    std::string Pointer(Place place, std::string_view key) const;  // with one more key after it
    void Clear() { m_Steps.clear(); }

private:
    struct Step {
        Place parent;
        std::string_view key;  // empty with an index
        std::size_t index;
        bool isIndex;
    };
    std::vector<Step> m_Steps;
};

// A JSON pointer token: "~" and "/" escaped.
std::string PointerToken(std::string_view key);

}  // namespace engine
