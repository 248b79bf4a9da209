// Scene and template entries → objects, components and field values (docs/file-formats.md).
#include "engine/data/TreeBuilder.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/data/AssetStore.h"

#include <cmath>

namespace engine {
namespace {

const char* const kComponentKeys[] = {"type", "id", "fields"};
const char* const kTransformKeys[] = {"position", "rotation", "scale"};

template <std::size_t N>
bool IsOneOf(const std::string& key, const char* const (&keys)[N]) {
    for (const char* k : keys)
        if (key == k) return true;
    return false;
}

std::string Describe(const Json& value) {
    std::string text = value.type_name();
    if (value.is_primitive()) {
        std::string dumped = value.dump();
        if (dumped.size() > 40) {
            std::size_t cut = 37;
            while (cut > 0 && (static_cast<unsigned char>(dumped[cut]) & 0xC0) == 0x80) --cut;  // whole characters
            dumped = dumped.substr(0, cut) + "...";
        }
        text += " " + dumped;
    }
    return text;
}

std::string PointerToken(const std::string& key) {
    std::string out;
    for (char c : key) out += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
    return out;
}

bool ReadFloats(const Json& value, float* out, std::size_t count) {
    if (!value.is_array() || value.size() != count) return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (!value[i].is_number()) return false;
        double d = value[i].get<double>();
        if (!std::isfinite(d) || std::fabs(d) > 3.0e38) return false;
        out[i] = static_cast<float>(d);
    }
    return true;
}

bool IsComponentClass(const ClassInfo& info) {
    static const ClassInfo* component = Registry::Get<Component>();
    return component && info.IsA(*component);
}

} // namespace


TreeBuilder::TreeBuilder(AssetStore& store, const DataFile& file, const ScenePackage* package, DataErrors& errors,
                         int depth)
    : m_Store(store), m_File(file), m_Package(package), m_Errors(errors), m_Depth(depth) {}

namespace {
// "Player/Gun": the names from the top of the tree being built (its holder left out) to `object`.
std::string PathOf(const GameObject* object) {
    std::vector<const std::string*> names;
    for (const Transform* t = object ? &object->transform() : nullptr; t && t->parent(); t = t->parent())
        names.push_back(&t->gameObject().name);
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) path += (path.empty() ? "" : "/") + **it;
    return path;
}
} // namespace

void TreeBuilder::Error(const std::string& pointer, const GameObject* object, std::string message) {
    if (++m_ErrorCount > kMaxErrorsPerFile) return;
    DataError error;
    error.file = m_File.path;
    std::string objectPath = PathOf(object);
    error.where = objectPath.empty() ? pointer : objectPath + " (" + pointer + ")";
    error.line = LineOfPointer(m_File.text, pointer);
    error.message = std::move(message);
    m_Errors.push_back(std::move(error));
}

const ClassInfo* TreeBuilder::FindClass(const std::string& name) {
    auto it = m_Classes.find(name);
    if (it == m_Classes.end()) it = m_Classes.emplace(name, Registry::Find(name)).first;
    return it->second;
}

void TreeBuilder::Finish() {
    if (m_ErrorCount > kMaxErrorsPerFile)
        m_Errors.push_back({m_File.path, {}, 0,
                            "and " + std::to_string(m_ErrorCount - kMaxErrorsPerFile) + " more errors"});
}

void TreeBuilder::RegisterId(const Json& id, Object& object, const std::string& pointer, const GameObject* owner) {
    if (!id.is_number_integer()) {
        Error(pointer + "/id", owner, "an id is an integer, found " + Describe(id));
        return;
    }
    if (!m_Ids.emplace(id.get<long long>(), &object).second)
        Error(pointer + "/id", owner, "id " + id.dump() + " is used twice in this file");
}

GameObject* TreeBuilder::BuildObject(const Json& entry, const std::string& pointer, Transform& parent) {
    const GameObject* parentObject = &parent.gameObject();
    if (!entry.is_object()) {
        Error(pointer, parentObject, "an object entry is a JSON object, found " + Describe(entry));
        return nullptr;
    }
    std::string name = "GameObject";
    auto nameIt = entry.find("name");
    if (nameIt != entry.end()) {
        if (nameIt->is_string()) name = nameIt->get<std::string>();
        else Error(pointer + "/name", parentObject, "a name is a text, found " + Describe(*nameIt));
    }

    GameObject* object = nullptr;
    if (auto it = entry.find("template"); it != entry.end()) {
        if (!it->is_string()) {
            Error(pointer + "/template", parentObject, "a template is a path text, found " + Describe(*it));
            return nullptr;
        }
        std::size_t before = m_Errors.size();
        GameObject* original = m_Store.LoadTemplateAt(it->get<std::string>(), m_Errors, m_Package, m_Depth + 1);
        if (!original) {
            std::string why = m_Errors.size() > before ? m_Errors[before].message : "it could not be loaded";
            Error(pointer + "/template", parentObject, "template \"" + it->get<std::string>() + "\": " + why);
            return nullptr;
        }
        object = Object::Instantiate(*original, &parent);
        object->name = nameIt != entry.end() ? name : original->name;
    } else {
        object = parent.gameObject().world().CreateGameObject(name);
        object->transform().SetParent(&parent, false);
    }

    // One pass over the keys; children come last so that they see their parent complete.
    const Json* children = nullptr;
    const bool isCopy = entry.contains("template");
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        const std::string& key = it.key();
        const Json& value = it.value();
        if (key == "name" || key == "template") continue;
        if (key == "transform") {
            ReadTransform(*object, value, pointer + "/transform");
        } else if (key == "components" || key == "children") {
            if (isCopy) {
                Error(pointer + "/" + key, object, "a copy of a template has no " + key + " of its own");
            } else if (!value.is_array()) {
                Error(pointer + "/" + key, object, key + " are a list, found " + Describe(value));
            } else if (key == "children") {
                children = &value;
            } else {
                for (std::size_t i = 0; i < value.size(); ++i)
                    ReadComponent(*object, value[i], pointer + "/components/" + std::to_string(i));
            }
        } else if (key == "id") {
            RegisterId(value, *object, pointer, object);
        } else if (key == "tag") {
            if (!value.is_string()) Error(pointer + "/tag", object, "a tag is a text, found " + Describe(value));
            else if (!Tags::IsDefined(value.get_ref<const std::string&>()))
                Error(pointer + "/tag", object, "unknown tag \"" + value.get<std::string>() + "\"");
            else object->SetTag(value.get_ref<const std::string&>());
        } else if (key == "layer") {
            int layer = -1;
            if (value.is_string()) {
                layer = Layers::NameToLayer(value.get<std::string>());
                if (layer < 0) Error(pointer + "/layer", object, "unknown layer \"" + value.get<std::string>() + "\"");
            } else if (value.is_number_integer() && value.get<long long>() >= 0 && value.get<long long>() < Layers::kCount) {
                layer = value.get<int>();
            } else {
                Error(pointer + "/layer", object, "a layer is a layer name or a number 0-31, found " + Describe(value));
            }
            if (layer >= 0) object->SetLayer(layer);
        } else if (key == "active") {
            if (value.is_boolean()) object->SetActive(value.get<bool>());
            else Error(pointer + "/active", object, "active is true or false, found " + Describe(value));
        } else if (key == "static") {
            if (value.is_boolean()) object->isStatic = value.get<bool>();
            else Error(pointer + "/static", object, "static is true or false, found " + Describe(value));
        } else {
            Error(pointer + "/" + PointerToken(key), object, "unknown key \"" + key + "\" of an object");
        }
    }
    if (children)
        for (std::size_t i = 0; i < children->size(); ++i)
            BuildObject((*children)[i], pointer + "/children/" + std::to_string(i), object->transform());
    return object;
}

void TreeBuilder::ReadTransform(GameObject& object, const Json& transform, const std::string& pointer) {
    if (!transform.is_object()) {
        Error(pointer, &object, "a transform is an object with position, rotation and scale, found " +
                                       Describe(transform));
        return;
    }
    Transform& t = object.transform();
    for (const auto& item : transform.items()) {
        auto at = [&] { return pointer + "/" + PointerToken(item.key()); };
        if (!IsOneOf(item.key(), kTransformKeys)) {
            Error(at(), &object, "unknown key \"" + item.key() + "\" of a transform");
            continue;
        }
        float v[4];
        if (item.key() == "rotation") {
            if (ReadFloats(item.value(), v, 3)) {
                t.SetLocalRotation(Quaternion::Euler(v[0], v[1], v[2]));
            } else if (ReadFloats(item.value(), v, 4) && (v[0] != 0 || v[1] != 0 || v[2] != 0 || v[3] != 0)) {
                t.SetLocalRotation(Quaternion(v[0], v[1], v[2], v[3]).normalized());
            } else {
                Error(at(), &object, "a rotation is Euler angles [x, y, z] or a non-zero quaternion [x, y, z, w], found " +
                                          Describe(item.value()));
            }
        } else if (!ReadFloats(item.value(), v, 3)) {
            Error(at(), &object, "a " + item.key() + " is [x, y, z] of finite numbers, found " + Describe(item.value()));
        } else if (item.key() == "position") {
            t.SetLocalPosition({v[0], v[1], v[2]});
        } else {
            t.SetLocalScale({v[0], v[1], v[2]});
        }
    }
}

void TreeBuilder::ReadComponent(GameObject& object, const Json& entry, const std::string& pointer) {
    if (!entry.is_object()) {
        Error(pointer, &object, "a component entry is a JSON object, found " + Describe(entry));
        return;
    }
    for (const auto& item : entry.items())
        if (!IsOneOf(item.key(), kComponentKeys))
            Error(pointer + "/" + PointerToken(item.key()), &object, "unknown key \"" + item.key() + "\" of a component");
    auto type = entry.find("type");
    if (type == entry.end() || !type->is_string()) {
        Error(pointer, &object, "a component needs a \"type\" text");
        return;
    }
    const std::string typeName = type->get<std::string>();
    if (typeName == "Transform") {
        Error(pointer + "/type", &object, "the transform is given by the object's \"transform\", not as a component");
        return;
    }
    const ClassInfo* info = FindClass(typeName);
    if (!info) {
        Error(pointer + "/type", &object, "unknown component type \"" + typeName + "\"");
        return;
    }
    if (!IsComponentClass(*info) || !info->create) {
        Error(pointer + "/type", &object,
              "\"" + typeName + "\" is not a component that can be added" + (info->create ? "" : " (abstract)"));
        return;
    }
    std::unique_ptr<Object> made = info->create();
    auto* component = dynamic_cast<Component*>(made.get());
    if (!component) {
        Error(pointer + "/type", &object, "\"" + typeName + "\" did not make a component");
        return;
    }
    made.release();
    object.AttachComponent(std::unique_ptr<Component>(component));
    if (auto it = entry.find("id"); it != entry.end()) RegisterId(*it, *component, pointer, &object);
    if (auto it = entry.find("fields"); it != entry.end()) {
        if (!it->is_object()) Error(pointer + "/fields", &object, "fields are a JSON object, found " + Describe(*it));
        else m_Pending.push_back({component, info, &*it, pointer + "/fields"});
    }
}

void TreeBuilder::LoadFields(void* instance, const ClassInfo& info, const Json& fields, const std::string& pointer,
                             const GameObject* object) {
    for (auto item = fields.begin(); item != fields.end(); ++item) {
        auto at = [&] { return pointer + "/" + PointerToken(item.key()); };
        const FieldInfo* field = info.FindField(item.key());
        if (!field) {
            Error(at(), object, "unknown field \"" + item.key() + "\" of " + info.name);
            continue;
        }
        try {
            LoadValue(*field->type, field->address(instance), item.value(), *this);
        } catch (const std::exception& error) {
            Error(at(), object, info.name + "." + item.key() + ": " + error.what());
        }
    }
}

void TreeBuilder::LoadPendingFields() {
    for (const PendingFields& pending : m_Pending)
        LoadFields(static_cast<Object*>(pending.component), *pending.info, *pending.fields, pending.pointer,
                   &pending.component->gameObject());
    m_Pending.clear();
}

void TreeBuilder::LoadAssetFields(Object& asset, const ClassInfo& info, const Json& fields, const std::string& pointer) {
    LoadFields(&asset, info, fields, pointer, nullptr);
}

Object* TreeBuilder::ResolveReference(const Json& reference, const std::type_info& target) {
    if (!reference.is_object() || reference.size() != 1)
        throw FieldError("a reference is {\"ref\": id}, {\"template\": path}, {\"asset\": path} or null; found " +
                         Describe(reference));
    const std::string& key = reference.begin().key();
    const Json& value = reference.begin().value();
    Object* found = nullptr;
    if (key == "ref") {
        if (!value.is_number_integer()) throw FieldError("a ref is an integer id, found " + Describe(value));
        auto it = m_Ids.find(value.get<long long>());
        if (it == m_Ids.end())
            throw FieldError("dangling reference: nothing in this file has id " + value.dump());
        found = it->second;
    } else if (key == "template" || key == "asset") {
        if (!value.is_string()) throw FieldError("a " + key + " is a path text, found " + Describe(value));
        std::size_t before = m_Errors.size();
        found = key == "template"
                    ? static_cast<Object*>(m_Store.LoadTemplateAt(value.get<std::string>(), m_Errors, m_Package, m_Depth + 1))
                    : m_Store.LoadAsset(value.get<std::string>(), m_Errors, m_Package);
        if (!found) {
            std::string why = m_Errors.size() > before ? m_Errors[before].message : "it could not be loaded";
            throw FieldError(key + " \"" + value.get<std::string>() + "\": " + why);
        }
    } else {
        throw FieldError("a reference is {\"ref\": id}, {\"template\": path}, {\"asset\": path} or null; found key \"" +
                         key + "\"");
    }

    // An object stands for its transform, or for its first component of the wanted class.
    auto* gameObject = dynamic_cast<GameObject*>(found);
    if (target == typeid(GameObject) || target == typeid(Object)) {
        if (!gameObject && target == typeid(GameObject)) {
            const ClassInfo* info = Registry::Of(*found);
            throw FieldError("the reference names " + (info ? "a " + info->name : std::string("something")) +
                             " where an object is wanted");
        }
        return found;
    }
    if (target == typeid(Transform)) {
        if (gameObject) return &gameObject->transform();
        if (dynamic_cast<Transform*>(found)) return found;
        throw FieldError("the reference names something other than an object where a transform is wanted");
    }
    const ClassInfo* wanted = Registry::Find(target);
    if (gameObject) {
        if (!wanted)
            throw FieldError("a reference to a contract names the component itself, not the object \"" +
                             gameObject->name + "\"");
        for (const auto& component : gameObject->components())
            if (const ClassInfo* info = Registry::Of(*component); info && info->IsA(*wanted)) return component.get();
        throw FieldError("\"" + gameObject->name + "\" has no " + wanted->name + " component");
    }
    // A registered class is checked here; a contract is checked by the field itself (dynamic_cast).
    if (wanted) {
        const ClassInfo* info = Registry::Of(*found);
        if (!info || !info->IsA(*wanted))
            throw FieldError("the referenced " + (info ? info->name : std::string("object")) + " is not a " + wanted->name);
    }
    return found;
}

Json TreeBuilder::WriteReference(const Object*) { return nullptr; }

} // namespace engine
