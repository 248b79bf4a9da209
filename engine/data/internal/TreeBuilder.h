// Builds object trees from scene and template entries, in two passes: objects and components first
// (so references may point forward), then field values. Internal to the data module.
#pragma once

#include "engine/core/Reflection.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Data.h"
#include "engine/data/JsonDocument.h"

namespace engine {

class TreeBuilder final : public SerializationContext {
public:
    using Place = JsonPlaces::Place;
    TreeBuilder(AssetStore& store, const DataFile& file, const ScenePackage* package, DataErrors& errors, int depth);

    // Where values of the file are (JSON pointers are written only for errors).
    JsonPlaces& places() { return m_Places; }

    // Builds an object entry and everything under it as a child of `parent`. Null when the entry is
    // unusable; other errors are recorded and building goes on so that one run reports them all.
    GameObject* BuildObject(const JsonValue& entry, Place place, Transform& parent);
    // Loads the fields of an asset (no local ids in asset files).
    void LoadAssetFields(Object& asset, const ClassInfo& info, const JsonValue& fields, Place place);
    // Second pass: every component's fields.
    void LoadPendingFields();
    bool failed() const { return m_ErrorCount > 0; }
    // Adds an error of this file at `pointer`, in `object` (its path of names is part of the place).
    void Error(const std::string& pointer, const GameObject* object, std::string message);
    void Error(Place place, const GameObject* object, std::string message);
    void Error(Place place, std::string_view key, const GameObject* object, std::string message);
    // Adds the summary line when errors were cut off.
    void Finish();

    Object* ResolveReference(const JsonValue& reference, const std::type_info& target) override;
    Json WriteReference(const Object* object) override;

private:
    struct PendingFields {
        Component* component;
        const ClassInfo* info;
        JsonValue fields;
        Place place;
    };

    void LoadFields(void* instance, const ClassInfo& info, const JsonValue& fields, Place place,
                    const GameObject* object);
    void ReadTransform(GameObject& object, const JsonValue& transform, Place place);
    void ReadComponent(GameObject& object, const JsonValue& entry, Place place);
    void RegisterId(const JsonValue& id, Object& object, Place place, const GameObject* owner);
    const ClassInfo* FindClass(std::string_view name);

    AssetStore& m_Store;
    const DataFile& m_File;
    const ScenePackage* m_Package;
    DataErrors& m_Errors;
    int m_Depth;
    int m_ErrorCount = 0;
    JsonPlaces m_Places;
    std::unordered_map<long long, Object*> m_Ids;
    std::unordered_map<std::string_view, const ClassInfo*> m_Classes;  // lookups by name, cached (keys in the file)
    std::vector<PendingFields> m_Pending;
};

} // namespace engine
