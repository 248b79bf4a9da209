#include "game/core/surface/SurfaceType.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Tarrow::Core::Surface {

engine::AudioClip* SurfaceType::GetRandomWalkingFootsteps() { return ChooseWithoutRepeat(m_FootstepsSounds); }
engine::AudioClip* SurfaceType::GetRandomSprintingFootsteps() { return ChooseWithoutRepeat(m_SprintingFootstepsSounds); }
engine::AudioClip* SurfaceType::GetRandomJumpSound() { return ChooseWithoutRepeat(m_JumpSounds); }
engine::AudioClip* SurfaceType::GetRandomLandingSound() { return ChooseWithoutRepeat(m_LandingSounds); }
engine::AudioClip* SurfaceType::GetRandomSlidingSound() { return ChooseWithoutRepeat(m_SlidingSounds); }
engine::AudioClip* SurfaceType::GetRandomImpactSound() { return ChooseWithoutRepeat(m_BulletImpactSound); }
engine::Material* SurfaceType::GetRandomDecalMaterial() { return ChooseWithoutRepeat(m_BulletImpactMaterial); }
engine::GameObject* SurfaceType::GetRandomImpactParticle() { return ChooseWithoutRepeat(m_BulletImpactParticle); }

float SurfaceType::GetRandomDecalSize() const { return engine::Random::Range(m_DecalSize.x, m_DecalSize.y); }

namespace {

// Resolves the references of a surface file: clips by asset path, materials written inline.
class SurfaceFileContext : public engine::SerializationContext {
public:
    explicit SurfaceFileContext(engine::World& world) : m_World(world) {}

    engine::Object* ResolveReference(const engine::Json& reference, const std::type_info& target) override {
        if (target == typeid(engine::AudioClip)) {
            if (!reference.is_string()) throw engine::FieldError("a clip is named by its asset path");
            std::string error;
            engine::AudioClip* clip = engine::AudioClip::LoadAsset(reference.get<std::string>(), m_World, error);
            if (!clip) throw engine::FieldError(error);
            return clip;
        }
        if (target == typeid(engine::Material)) return ReadMaterial(reference);
        // Impact effects are templates of the scene data; a surface file cannot name them yet.
        throw engine::FieldError("a surface file can refer to clips and materials only");
    }
    engine::Json WriteReference(const engine::Object*) override { return nullptr; }

private:
    engine::Material* ReadMaterial(const engine::Json& json) {
        if (!json.is_object() || !json.contains("name") || !json["name"].is_string())
            throw engine::FieldError("a material is an object with a \"name\"");
        auto material = std::make_shared<engine::Material>(json["name"].get<std::string>(), json.value("shader", std::string("Standard")));
        for (const auto& [key, value] : json.items()) {
            if (key == "name" || key == "shader") continue;
            if (!value.is_object()) throw engine::FieldError("material \"" + material->name + "\": \"" + key + "\" must be an object");
            for (const auto& [property, v] : value.items()) {
                std::string where = "material \"" + material->name + "\": " + key + "." + property;
                if (key == "floats" && v.is_number()) material->SetFloat(property, v.get<float>());
                else if (key == "textures" && v.is_string()) material->SetTexture(property, v.get<std::string>());
                else if (key == "colors" && v.is_array() && (v.size() == 3 || v.size() == 4) &&
                         std::all_of(v.begin(), v.end(), [](const engine::Json& c) { return c.is_number(); }))
                    material->SetColor(property, engine::Color(v[0], v[1], v[2], v.size() == 4 ? v[3].get<float>() : 1.0f));
                else if (key != "floats" && key != "textures" && key != "colors")
                    throw engine::FieldError("material \"" + material->name + "\": unknown section \"" + key + "\" (floats, colors, textures)");
                else throw engine::FieldError(where + ": wrong kind of value");
            }
        }
        engine::Material* raw = material.get();
        m_World.AddAsset(std::move(material));
        return raw;
    }
    engine::World& m_World;
};

}  // namespace

std::shared_ptr<SurfaceType> SurfaceType::Load(const std::string& path, engine::World& world, std::string& error) {
    std::filesystem::path file(path);
    if (!file.is_absolute()) file = std::filesystem::path(TARROW_ASSET_DIR) / file;
    std::ifstream in(file);
    if (!in) {
        error = path + ": cannot be opened";
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    engine::Json json = engine::Json::parse(text.str(), nullptr, false, true);
    if (json.is_discarded() || !json.is_object()) {
        error = path + ": not a JSON object";
        return nullptr;
    }
    if (json.value("type", std::string()) != "SurfaceType") {
        error = path + ": \"type\" must be \"SurfaceType\"";
        return nullptr;
    }
    if (!json.contains("fields") || !json["fields"].is_object()) {
        error = path + ": \"fields\" must be an object";
        return nullptr;
    }
    const engine::ClassInfo* info = engine::Registry::Get<SurfaceType>();
    auto surface = std::make_shared<SurfaceType>();
    surface->name = file.stem().string();
    SurfaceFileContext context(world);
    for (const auto& [key, value] : json["fields"].items()) {
        const engine::FieldInfo* field = info->FindField(key);
        if (!field) {
            error = path + ": unknown field \"" + key + "\" in SurfaceType";
            return nullptr;
        }
        try {
            field->type->load(field->address(static_cast<engine::Object*>(surface.get())), value, context);
        } catch (const engine::FieldError& why) {
            error = path + ": " + key + ": " + why.what();
            return nullptr;
        }
    }
    return surface;
}

}  // namespace Tarrow::Core::Surface

TARROW_REFLECT(Tarrow::Core::Surface::SurfaceType, engine::Object, [](auto& c) {
    using Tarrow::Core::Surface::SurfaceType;
    c.field("m_FootstepsSounds", &SurfaceType::m_FootstepsSounds);
    c.field("m_SprintingFootstepsSounds", &SurfaceType::m_SprintingFootstepsSounds);
    c.field("m_JumpSounds", &SurfaceType::m_JumpSounds);
    c.field("m_LandingSounds", &SurfaceType::m_LandingSounds);
    c.field("m_SlidingSounds", &SurfaceType::m_SlidingSounds);
    c.field("m_DecalSize", &SurfaceType::m_DecalSize);
    c.field("m_BulletImpactMaterial", &SurfaceType::m_BulletImpactMaterial);
    c.field("m_BulletImpactParticle", &SurfaceType::m_BulletImpactParticle);
    c.field("m_BulletImpactSound", &SurfaceType::m_BulletImpactSound);
    c.field("m_BulletImpactVolume", &SurfaceType::m_BulletImpactVolume);
});
