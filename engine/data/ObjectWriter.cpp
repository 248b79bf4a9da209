// Object trees → the scene format: the inverse of the tree builder, used to check round trips and
// to write scenes from tools.
#include "engine/data/internal/TreeBuilder.h"

#include "engine/core/Reflection.h"
#include "engine/data/AssetStore.h"

#include <unordered_set>

namespace engine {
namespace {

// Needs two runs of Save over the same roots with StopRecording between them. The constructor
// numbers the whole tree, the first run collects in m_Referenced what the fields point to, and the
// second run writes an id for just those objects.
class Writer final : public SerializationContext {
public:
    Writer(const std::vector<const GameObject*>& roots, const AssetStore* store) : m_Store(store) {
        // All roots are numbered before anything is saved, so a reference from the first root into
        // the last one is already recognised as internal.
        for (const GameObject* root : roots) Number(*root);
    }

    // First pass (results dropped) learns which objects are referenced, so only they get ids.
    Json Save(const std::vector<const GameObject*>& roots) {
        Json objects = Json::array();
        for (const GameObject* root : roots) objects.push_back(SaveObject(*root));
        return objects;
    }
    void StopRecording() { m_Recording = false; }

    // The loading half of the interface; saving has no use for it.
    Object* ResolveReference(const JsonValue&, const std::type_info&) override { return nullptr; }

    // An object inside the saved tree becomes a "ref" with its id. One outside becomes the path
    // the store knows it by, and a component without a path of its own takes that of its object.
    // What has neither id nor path is written as null.
    Json WriteReference(const Object* object) override {
        if (!object) return nullptr;
        if (auto it = m_Ids.find(object); it != m_Ids.end()) {
            if (m_Recording) m_Referenced.insert(ReferenceTarget(object));
            return {{"ref", m_Ids.at(ReferenceTarget(object))}};
        }
        if (m_Store) {
            std::string path = m_Store->PathOf(object);
            if (path.empty())
                if (auto* component = dynamic_cast<const Component*>(object))
                    path = m_Store->PathOf(&component->gameObject());
            if (!path.empty()) {
                bool isTemplate = dynamic_cast<const GameObject*>(object) || dynamic_cast<const Component*>(object);
                return {{isTemplate ? "template" : "asset", path}};
            }
        }
        return nullptr;
    }

private:
    // A transform is written as its object.
    const Object* ReferenceTarget(const Object* object) const {
        if (auto* transform = dynamic_cast<const Transform*>(object)) return &transform->gameObject();
        return object;
    }

    // A transform shares its object's number but still takes a place in the map, so the numbers
    // are unique with gaps. A root with one further component and one child gives root 1,
    // component 3 and child 4.
    void Number(const GameObject& object) {
        m_Ids.emplace(&object, static_cast<long long>(m_Ids.size() + 1));
        m_Ids.emplace(&object.transform(), m_Ids.at(&object));
        for (const auto& component : object.components())
            if (component.get() != &object.transform())
                m_Ids.emplace(component.get(), static_cast<long long>(m_Ids.size() + 1));
        for (Transform* child : object.transform().children()) Number(child->gameObject());
    }

    // Ids have to wait for the second run: an object written early may be referenced by one that
    // is written late, and m_Referenced is complete only after the whole first run.
    void PutId(Json& entry, const Object* object) {
        if (!m_Recording && m_Referenced.count(object)) entry["id"] = m_Ids.at(object);
    }

    // Values equal to the defaults of a new object are left out, which keeps the files short and
    // relies on the reader starting from the same defaults.
    Json SaveObject(const GameObject& object) {
        Json entry = Json::object();
        PutId(entry, &object);
        entry["name"] = object.name;
        if (object.tag() != "Untagged") entry["tag"] = object.tag();
        if (object.layer() != 0) {
            // A layer without a name is written as its number; the reader accepts both forms.
            std::string layerName = Layers::LayerToName(object.layer());
            entry["layer"] = layerName.empty() ? Json(object.layer()) : Json(layerName);
        }
        if (!object.activeSelf()) entry["active"] = false;
        if (object.isStatic) entry["static"] = true;

        const Transform& t = object.transform();
        Json transform = Json::object();
        Vector3 p = t.localPosition(), s = t.localScale();
        Quaternion r = t.localRotation();
        if (p.x != 0 || p.y != 0 || p.z != 0) transform["position"] = {p.x, p.y, p.z};
        // Four numbers are a quaternion to the reader, three would be Euler angles. The identity
        // (0, 0, 0, 1) is left out.
        if (r.x != 0 || r.y != 0 || r.z != 0 || r.w != 1) transform["rotation"] = {r.x, r.y, r.z, r.w};
        if (s.x != 1 || s.y != 1 || s.z != 1) transform["scale"] = {s.x, s.y, s.z};
        if (!transform.empty()) entry["transform"] = std::move(transform);

        Json components = Json::array();
        for (const auto& component : object.components()) {
            // The transform is among the components but has its own "transform" key, and the
            // reader refuses it as a component.
            if (component.get() == &t) continue;
            const ClassInfo* info = Registry::Of(*component);
            if (!info) {
                Log::Warning("Saving '{}': a component of an unregistered type is left out", object.name);
                continue;
            }
            Json saved = Json::object();
            saved["type"] = info->name;
            PutId(saved, component.get());
            Json fields = Json::object();
            for (const FieldInfo* field : info->AllFields()) {
                // Passing the writer itself lets reference fields come back to WriteReference,
                // which is how the first run fills m_Referenced. The cast to Object* gives the
                // field the same base address that loading uses.
                Json value = SaveValue(*field->type, field->address(static_cast<Object*>(component.get())), *this);
                // The comparison is made on the JSON forms, so a field is left out when it would
                // be written just like its default.
                if (value != DefaultValue(*info, *field)) fields[field->name] = std::move(value);
            }
            if (!fields.empty()) saved["fields"] = std::move(fields);
            components.push_back(std::move(saved));
        }
        if (!components.empty()) entry["components"] = std::move(components);

        Json children = Json::array();
        for (Transform* child : t.children()) children.push_back(SaveObject(child->gameObject()));
        if (!children.empty()) entry["children"] = std::move(children);
        return entry;
    }

    const AssetStore* m_Store;
    // Holds transforms too, under the id of their object.
    std::unordered_map<const Object*, long long> m_Ids;
    std::unordered_set<const Object*> m_Referenced;
    bool m_Recording = true;
};

} // namespace

Json SaveObjects(const std::vector<const GameObject*>& roots, const AssetStore* store) {
    Writer writer(roots, store);
    // The result is dropped; this run matters for the references it records. The tree must not
    // change before the second run.
    writer.Save(roots);
    writer.StopRecording();
    return {{"objects", writer.Save(roots)}};
}

} // namespace engine
