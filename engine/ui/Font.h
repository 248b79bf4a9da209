// A font: a TrueType or OpenType file ("fonts/DejaVuSans.ttf"), a named asset read through FreeType. A file that
// FreeType cannot open refuses to load, naming it. Texts without a font of their own use the build's
// "fonts/DejaVuSans.ttf" (copied from Debian's fonts-dejavu-core by the build). Bold and italic are drawn from
// the one face, emboldened and slanted.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Object.h"

namespace engine {

class Font : public Object {
public:
    static constexpr const char* kDefaultFont = "fonts/DejaVuSans.ttf";

    Font();
    ~Font() override;
    // A font of a file's bytes; null, with FreeType's reason in `why`, when they are no font.
    static std::shared_ptr<Font> FromBytes(std::string bytes, std::string& why);

    // The family's name as the file gives it ("DejaVu Sans").
    const std::string& familyName() const { return m_FamilyName; }

    struct Face;  // FreeType's face, made on first use on the main thread (internal/FontFace.h)
    Face* face();

private:
    std::string m_Bytes;
    std::string m_FamilyName;
    std::unique_ptr<Face> m_Face;
    bool m_FaceFailed = false;
};

}  // namespace engine
