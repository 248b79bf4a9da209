/*
 * Builds an asset from a JSON file in stages: parse the text, check its shape and type, create the
 * object through the class registry, then load each listed field by name. A failed check leaves
 * through one helper that reports it, and the partly filled object is freed by its unique_ptr. The
 * world receives the asset only after all its fields have loaded.
 */
#include "game/core/managers/GameplayManagerAssets.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/core/input/InputBindings.h"

namespace Tarrow::Core::Managers {
namespace {

// These assets hold plain values only.
struct NoReferences final : engine::SerializationContext {
    // The throw is caught in the field loop below and turned into a load failure that names the
    // field.
    engine::Object* ResolveReference(const engine::Json&, const std::type_info&) override {
        throw engine::FieldError("references to other objects are not allowed in this asset");
    }
    engine::Json WriteReference(const engine::Object*) override { return nullptr; }
};

engine::Object* Fail(const std::string& message, std::string* error) {
    engine::Log::Error(message);
    if (error) *error = message;
    return nullptr;
}

}  // namespace

engine::Object* LoadGameplayAsset(const std::string& path, const std::string& expectedType, std::string* error) {
    std::ifstream file(path);
    if (!file) return Fail(path + ": cannot open the asset file", error);
    std::stringstream text;
    text << file.rdbuf();
    // With exceptions turned off, bad text yields a discarded value, tested next, instead of a
    // throw.
    engine::Json document = engine::Json::parse(text.str(), nullptr, false, /*ignore_comments=*/true);
    if (document.is_discarded()) return Fail(path + ": not valid JSON", error);
    if (!document.is_object() || !document.contains("type") || !document["type"].is_string())
        return Fail(path + ": needs a \"type\" naming the asset class", error);
    // Refusing other keys exposes a misspelling such as "field", which would otherwise leave every
    // value at its default unnoticed.
    for (auto it = document.begin(); it != document.end(); ++it)
        if (it.key() != "type" && it.key() != "fields") return Fail(path + ": unknown key \"" + it.key() + "\"", error);
    const std::string type = document["type"].get<std::string>();
    if (type != expectedType) return Fail(path + ": holds a " + type + ", not a " + expectedType, error);
    const engine::ClassInfo* info = engine::Registry::Find(type);
    if (!info || !info->create) return Fail(path + ": \"" + type + "\" is not a known asset class", error);
    // "fields" may be left out; the asset then keeps the values it was constructed with, as does
    // any single field not listed.
    const engine::Json fields = document.value("fields", engine::Json::object());
    if (!fields.is_object()) return Fail(path + ": \"fields\" must be an object", error);

    std::unique_ptr<engine::Object> asset = info->create();
    NoReferences context;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const engine::FieldInfo* field = info->FindField(it.key());
        if (!field) return Fail(path + ": unknown field \"" + it.key() + "\" of " + type, error);
        try {
            field->type->load(field->address(asset.get()), it.value(), context);
        } catch (const engine::FieldError& e) {
            return Fail(path + ": " + it.key() + ": " + e.what(), error);
        }
    }
    // Bindings to keys the input layer does not know would silently never fire.
    if (auto* bindings = dynamic_cast<Input::InputBindings*>(asset.get())) {
        // These problems only warn; the asset still loads.
        for (const std::string& problem : bindings->UnknownKeys())
            engine::Log::Warning("{}: {}", path, problem);
    }
    // The stem drops folder and extension: "assets/data/Player.json" is named "Player".
    asset->name = std::filesystem::path(path).stem().string();
    // Ownership is shared with the world from here on; the raw pointer returned is valid only
    // while an owner remains.
    std::shared_ptr<engine::Object> shared(std::move(asset));
    engine::World::Current().AddAsset(shared);
    return shared.get();
}

}  // namespace Tarrow::Core::Managers
