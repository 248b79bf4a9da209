/*
 * Checks a font file's bytes by opening them once with FreeType, keeps the bytes, and opens them
 * again when a face is first asked for. The trial face in FromBytes is closed at once, having
 * given only the family name, so a loaded font holds no FreeType state until it is used. The
 * lasting face reads straight from the font's own bytes, which must stay unchanged while it lives.
 */
#include "engine/ui/Font.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/data/Data.h"
#include "engine/ui/internal/FontFace.h"

namespace engine {
namespace {

std::string FreeTypeError(FT_Error error) {
    // Null unless FreeType was built with its error texts; the number then stands in.
    const char* text = FT_Error_String(error);
    return text ? text : "FreeType error " + std::to_string(error);
}

// Opens a face of `bytes` with a library of its own; both null on failure, with the reason.
bool OpenFace(const std::string& bytes, FT_Library& library, FT_Face& face, std::string& why) {
    library = nullptr;
    face = nullptr;
    if (FT_Error error = FT_Init_FreeType(&library)) {
        why = "FreeType could not start: " + FreeTypeError(error);
        return false;
    }
    if (FT_Error error = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                            static_cast<FT_Long>(bytes.size()), 0, &face)) {
        why = "not a font FreeType can read (" + FreeTypeError(error) + ")";
        FT_Done_FreeType(library);
        library = nullptr;
        return false;
    }
    if (!FT_IS_SCALABLE(face)) {
        why = "a bitmap font; the interface needs an outline (TrueType or OpenType) font";
        // A face goes before the library that owns it; nulling both keeps ~Face from freeing them
        // again.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        face = nullptr;
        library = nullptr;
        return false;
    }
    return true;
}

}  // namespace

Font::Face::~Face() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
}

bool Font::Face::SetPixels(int size) {
    if (size == pixels) return true;
    // `pixels` follows only a successful change, so a size that failed is tried again on the next
    // call.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) return false;
    pixels = size;
    return true;
}

Font::Font() = default;
// Defined here, where Face is a complete type, because the unique_ptr in the header cannot delete
// it otherwise.
Font::~Font() = default;

std::shared_ptr<Font> Font::FromBytes(std::string bytes, std::string& why) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (!OpenFace(bytes, library, face, why)) return nullptr;
    auto font = std::make_shared<Font>();
    font->m_FamilyName = face->family_name ? face->family_name : "";
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    font->m_Bytes = std::move(bytes);
    return font;
}

Font::Face* Font::face() {
    if (m_Face) return m_Face.get();
    if (m_FaceFailed) return nullptr;
    auto made = std::make_unique<Face>();
    std::string why;
    if (m_Bytes.empty() || !OpenFace(m_Bytes, made->library, made->face, why)) {
        // The failure is remembered, so the error is logged once and later calls return null
        // without reopening the bytes.
        m_FaceFailed = true;
        Log::Error("Font \"{}\": {}; its texts draw as boxes", name, m_Bytes.empty() ? "holds no font" : why);
        return nullptr;
    }
    m_Face = std::move(made);
    return m_Face.get();
}

namespace {
std::shared_ptr<Object> DecodeFont(std::string_view bytes, std::string& why) {
    return Font::FromBytes(std::string(bytes), why);
}
constexpr const char* kWhenMissing =
    "the game's fonts are copied into the build's assets by the build: cmake --build <build folder> --target font_assets";
const bool kTrueType = RegisterAssetFileLoader(".ttf", "Font", &DecodeFont, kWhenMissing);
const bool kOpenType = RegisterAssetFileLoader(".otf", "Font", &DecodeFont, kWhenMissing);
}  // namespace

}  // namespace engine

TARROW_REFLECT(engine::Font, engine::Object, [](auto&) {});
