// Data files parsed with simdjson's DOM: the whole text is checked at once (structure, UTF-8, numbers) and
// kept as a document the loaders read directly. What our files allow beyond JSON (comments, a byte order
// mark) is blanked to spaces first, so offsets stay where they were; what they refuse that JSON allows
// (duplicate keys, deep nesting) is found in one walk that also lists the files the document refers to.
// A refused text is read again by the reference parser (ParseJson), whose error says what and where.
#include "engine/data/JsonDocument.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace engine {
namespace {

// The parser's buffers are reused for every file read on a thread; documents are each file's own.
simdjson::dom::parser& ThreadParser() {
    thread_local simdjson::dom::parser parser;
    return parser;
}

// Turns `//` and `/* */` comments outside strings, and a leading byte order mark, into spaces (line ends
// kept, and NUL bytes, which data files refuse anywhere). Text that is not well formed is left for the parser to refuse: this only needs to be right on
// text that the reference parser takes.
void BlankComments(char* text, std::size_t size) {
    if (size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) std::memset(text, ' ', 3);
    std::size_t pos = 0;  // string state is known here
    bool inString = false;
    char* const end = text + size;
    for (;;) {
        auto* slash = static_cast<char*>(std::memchr(text + pos, '/', size - pos));
        if (!slash) return;
        // The quotes before the slash decide whether it is inside a string.
        for (char* quote = text + pos; (quote = static_cast<char*>(std::memchr(quote, '"', slash - quote)));
             ++quote) {
            if (inString) {
                std::size_t backslashes = 0;
                for (char* b = quote; b > text && b[-1] == '\\'; --b) ++backslashes;
                if (backslashes % 2 == 0) inString = false;
            } else {
                inString = true;
            }
        }
        pos = static_cast<std::size_t>(slash - text) + 1;
        if (inString || slash + 1 >= end) continue;
        if (slash[1] == '/') {
            char* stop = slash;
            for (; stop < end && *stop != '\n' && *stop != '\r'; ++stop)
                if (*stop != '\0') *stop = ' ';
            pos = static_cast<std::size_t>(stop - text);
        } else if (slash[1] == '*') {
            char* close = nullptr;
            for (char* star = slash + 2; star + 1 < end; ++star)
                if (star[0] == '*' && star[1] == '/') {
                    close = star;
                    break;
                }
            if (!close) return;  // never closed: refused by the parser
            for (char* c = slash; c < close + 2; ++c)
                if (*c != '\n' && *c != '\r' && *c != '\0') *c = ' ';
            pos = static_cast<std::size_t>(close + 2 - text);
        }
    }
}

// What JSON allows and our files do not, and the files a document leads to, in one pass over simdjson's
// tape (docs: simdjson's tape.md): each value is one word, numbers two; a container's opening word comes
// before its items and its closing word after; an object's items alternate key and value. Reading the
// tape in order is several times faster than walking the document's objects.
class DocumentCheck {
public:
    explicit DocumentCheck(std::vector<std::string_view>& references) : m_References(references) {}

    // False at the first duplicate key or container nested deeper than kMaxJsonDepth.
    bool Run(const simdjson::dom::document& document) {
        using simdjson::internal::JSON_VALUE_MASK;
        const std::uint64_t* tape = document.tape.get();
        const std::uint8_t* strings = document.string_buf.get();
        const std::size_t end = static_cast<std::size_t>(tape[0] & JSON_VALUE_MASK);  // the closing root word
        struct Open {
            bool object;
            std::size_t firstKey;  // its keys in m_Keys
        };
        Open open[kMaxJsonDepth];
        int depth = 0;
        bool atKey = false;        // the next word of the open object is a key
        bool referenceKey = false;  // the last key was "template" or "asset"
        m_Keys.clear();
        for (std::size_t i = 1; i < end;) {
            const std::uint64_t word = tape[i];
            const char type = static_cast<char>(word >> 56);
            if (type == '}' || type == ']') {
                const Open& closing = open[--depth];
                if (closing.object && HasDuplicate(closing.firstKey)) return false;
                m_Keys.resize(closing.firstKey);
                ++i;
            } else if (atKey) {
                const std::string_view key = StringAt(strings, word & JSON_VALUE_MASK);
                m_Keys.push_back(key);
                referenceKey = key == "template" || key == "asset";
                atKey = false;
                ++i;
                continue;
            } else if (type == '{' || type == '[') {
                if (depth == kMaxJsonDepth) return false;
                open[depth++] = {type == '{', m_Keys.size()};
                atKey = type == '{';
                referenceKey = false;
                ++i;
                continue;
            } else {
                if (type == '"' && referenceKey) m_References.push_back(StringAt(strings, word & JSON_VALUE_MASK));
                i += type == 'l' || type == 'u' || type == 'd' ? 2 : 1;  // numbers take a second word
            }
            referenceKey = false;
            atKey = depth > 0 && open[depth - 1].object;
        }
        return true;
    }

private:
    std::vector<std::string_view> m_Keys;  // of the objects open, outermost first
    std::vector<std::string_view> m_Sorted;
    std::vector<std::string_view>& m_References;

    static std::string_view StringAt(const std::uint8_t* strings, std::uint64_t offset) {
        std::uint32_t length;
        std::memcpy(&length, strings + offset, sizeof length);
        return {reinterpret_cast<const char*>(strings + offset + sizeof length), length};
    }

    bool HasDuplicate(std::size_t first) {
        const std::size_t count = m_Keys.size() - first;
        const std::string_view* keys = m_Keys.data() + first;
        if (count <= 16) {
            for (std::size_t i = 1; i < count; ++i)
                for (std::size_t j = 0; j < i; ++j)
                    if (keys[i] == keys[j]) return true;
            return false;
        }
        m_Sorted.assign(keys, keys + count);
        std::sort(m_Sorted.begin(), m_Sorted.end());
        return std::adjacent_find(m_Sorted.begin(), m_Sorted.end()) != m_Sorted.end();
    }
};

// Parses padded text into `document`; the error code of simdjson, or of our own refusals (TAPE_ERROR).
simdjson::error_code ParseInto(simdjson::dom::document& document, const char* padded, std::size_t size,
                               std::vector<std::string_view>& references) {
    JsonValue root;
    if (auto error = ThreadParser()
                         .parse_into_document(document, reinterpret_cast<const std::uint8_t*>(padded), size, false)
                         .get(root))
        return error;
    references.clear();
    DocumentCheck check(references);
    if (!check.Run(document)) return simdjson::TAPE_ERROR;
    return simdjson::SUCCESS;
}

// The text in this thread's reused buffer, with the padding simdjson reads past the end.
char* PaddedCopy(std::string_view text) {
    thread_local std::string buffer;
    buffer.reserve(text.size() + simdjson::SIMDJSON_PADDING);
    buffer.assign(text);
    return buffer.data();
}

// One document's memory kept between reads: a scene's tape is several megabytes, and fresh pages cost
// more to touch than the parse itself. The largest one seen is kept (files are capped at kMaxDataFileBytes).
struct SpareDocument {
    std::mutex lock;
    simdjson::dom::document document;
};
SpareDocument& Spare() {
    static auto* spare = new SpareDocument;  // never destroyed: documents may be freed by threads ending late
    return *spare;
}
// A document moved from keeps its capacity but not its memory.
std::size_t MemoryOf(const simdjson::dom::document& document) { return document.tape ? document.capacity() : 0; }

}  // namespace

JsonDocument::JsonDocument() {
    SpareDocument& spare = Spare();
    std::lock_guard hold(spare.lock);
    if (MemoryOf(spare.document) > 0) m_Document = std::move(spare.document);
}

JsonDocument::~JsonDocument() {
    SpareDocument& spare = Spare();
    std::lock_guard hold(spare.lock);
    if (MemoryOf(m_Document) > MemoryOf(spare.document)) spare.document = std::move(m_Document);
}

std::shared_ptr<const JsonDocument> ParseDataFile(std::string_view text, std::string_view fileName,
                                                  DataError& error) {
    auto document = std::make_shared<JsonDocument>();
    // simdjson refuses every NUL byte (outside texts, and raw inside them), so they reach the reference.
    char* padded = PaddedCopy(text);
    BlankComments(padded, text.size());
    if (!ParseInto(document->m_Document, padded, text.size(), document->m_FileReferences)) return document;
    // Refused: the reference parser says what is wrong and where.
    std::optional<Json> reference = ParseJson(text, fileName, error);
    if (!reference) return nullptr;
    // Text the reference takes that simdjson does not (integers beyond 64 bits, which it keeps as
    // doubles): read as the reference writes it, which reads the same.
    const std::string rewritten = reference->dump();
    if (auto code = ParseInto(document->m_Document, PaddedCopy(rewritten), rewritten.size(), document->m_FileReferences)) {
        error = DataError{std::string(fileName), {}, 0, std::string("cannot be read: ") + simdjson::error_message(code)};
        return nullptr;
    }
    return document;
}

// ---- reading values ----------------------------------------------------------------------------------------

const char* TypeNameOf(const JsonValue& value) {
    switch (value.type()) {
        case simdjson::dom::element_type::ARRAY: return "array";
        case simdjson::dom::element_type::OBJECT: return "object";
        case simdjson::dom::element_type::STRING: return "string";
        case simdjson::dom::element_type::BOOL: return "boolean";
        case simdjson::dom::element_type::NULL_VALUE: return "null";
        default: return "number";
    }
}

Json ToJson(const JsonValue& value) {
    switch (value.type()) {
        case simdjson::dom::element_type::ARRAY: {
            Json array = Json::array();
            for (JsonValue item : ArrayOf(value)) array.push_back(ToJson(item));
            return array;
        }
        case simdjson::dom::element_type::OBJECT: {
            Json object = Json::object();
            for (auto member : ObjectOf(value)) object[std::string(member.key)] = ToJson(member.value);
            return object;
        }
        case simdjson::dom::element_type::STRING: return Json(std::string(TextOf(value)));
        case simdjson::dom::element_type::BOOL: return Json(value.get_bool().value_unsafe());
        case simdjson::dom::element_type::NULL_VALUE: return Json(nullptr);
        case simdjson::dom::element_type::INT64: {
            // As nlohmann keeps them: integers without a sign as unsigned.
            std::int64_t number = value.get_int64().value_unsafe();
            return number >= 0 ? Json(static_cast<std::uint64_t>(number)) : Json(number);
        }
        case simdjson::dom::element_type::UINT64: return Json(value.get_uint64().value_unsafe());
        case simdjson::dom::element_type::DOUBLE: return Json(value.get_double().value_unsafe());
    }
    return Json();
}

std::string Dump(const JsonValue& value) { return ToJson(value).dump(); }

SortedMembers::SortedMembers(const JsonValue& value) {
    JsonObject object = ObjectOf(value);
    bool sorted = true;
    for (auto member : object) {
        if (m_Size == kInline) {
            m_Spill.assign(m_Inline, m_Inline + kInline);
            m_Entries = nullptr;
        }
        if (m_Size > 0 && !(((m_Entries ? m_Entries[m_Size - 1] : m_Spill.back()).key) < member.key)) sorted = false;
        if (m_Entries) m_Entries[m_Size] = {member.key, member.value};
        else m_Spill.push_back({member.key, member.value});
        ++m_Size;
    }
    if (!m_Entries) m_Entries = m_Spill.data();
    if (!sorted)
        std::stable_sort(m_Entries, m_Entries + m_Size, [](const Entry& a, const Entry& b) { return a.key < b.key; });
}

// ---- places ------------------------------------------------------------------------------------------------

JsonPlaces::Place JsonPlaces::Key(Place parent, std::string_view key) {
    m_Steps.push_back({parent, key, 0, false});
    return static_cast<Place>(m_Steps.size() - 1);
}

JsonPlaces::Place JsonPlaces::Index(Place parent, std::size_t index) {
    m_Steps.push_back({parent, {}, index, true});
    return static_cast<Place>(m_Steps.size() - 1);
}

std::string JsonPlaces::Pointer(Place place) const {
    std::vector<const Step*> steps;
    for (Place at = place; at != kRoot; at = m_Steps[static_cast<std::size_t>(at)].parent)
        steps.push_back(&m_Steps[static_cast<std::size_t>(at)]);
    std::string pointer;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        pointer += "/" + ((*it)->isIndex ? std::to_string((*it)->index) : PointerToken((*it)->key));
    return pointer;
}

std::string JsonPlaces::Pointer(Place place, std::string_view key) const {
    return Pointer(place) + "/" + PointerToken(key);
}

std::string PointerToken(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

}  // namespace engine
