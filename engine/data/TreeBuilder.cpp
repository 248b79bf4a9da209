// Scene and template entries → objects, components and field values (docs/file-formats.md).
#include "engine/data/internal/TreeBuilder.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/data/AssetStore.h"

#include <cmath>

namespace engine {
namespace {

const char* const kComponentKeys[] = {"type", "id", "fields"};
const char* const kTransformKeys[] = {"position", "rotation", "scale"};

template <std::size_t N>
bool IsOneOf(std::string_view key, const char* const (&keys)[N]) {
    for (const char* k : keys)
        if (key == k) return true;
    return false;
}

// Ends the "found ..." part of error messages. Lists and objects show just their type, since their
// content could be very long.
std::string Describe(const JsonValue& value) {
    std::string text = TypeNameOf(value);
    if (!IsStructured(value)) {
        std::string dumped = Dump(value);
        if (dumped.size() > 40) {
            // 37 bytes and the three dots keep the text within 40. Bytes of the form 10xxxxxx
            // continue a UTF-8 character, so the cut moves back to where that character starts.
            std::size_t cut = 37;
            while (cut > 0 && (static_cast<unsigned char>(dumped[cut]) & 0xC0) == 0x80) --cut;  // whole characters
            dumped = dumped.substr(0, cut) + "...";
        }
        text += " " + dumped;
    }
    return text;
}

// The list must have exactly count numbers. A failure partway leaves the earlier entries of out
// already overwritten, so out may be used only after true.
bool ReadFloats(const JsonValue& value, float* out, std::size_t count) {
    if (!value.is_array() || SizeOf(value) != count) return false;
    std::size_t i = 0;
    for (JsonValue number : ArrayOf(value)) {
        if (!number.is_number()) return false;
        double d = NumberOf(number);
        // The largest float is about 3.4e38, so a double within this limit cannot become infinite
        // in the cast below.
        if (!std::isfinite(d) || std::fabs(d) > 3.0e38) return false;
        out[i++] = static_cast<float>(d);
    }
    return true;
}

// The lookup happens once and its answer is kept, even a null one, so Component has to be
// registered before the first call.
bool IsComponentClass(const ClassInfo& info) {
    static const ClassInfo* component = Registry::Get<Component>();
    return component && info.IsA(*component);
}

} // namespace


// depth counts how deep this file is nested in template loads; each template loaded from here is
// given depth + 1.
TreeBuilder::TreeBuilder(AssetStore& store, const DataFile& file, const ScenePackage* package, DataErrors& errors,
                         int depth)
    : m_Store(store), m_File(file), m_Package(package), m_Errors(errors), m_Depth(depth) {}

namespace {
// "Player/Gun": the names from the top of the tree being built (its holder left out) to `object`.
std::string PathOf(const GameObject* object) {
    std::vector<const std::string*> names;
    // The walk stops at the transform that has no parent, the holder, without taking its name. For
    // the holder itself, or for null, the path is therefore empty.
    for (const Transform* t = object ? &object->transform() : nullptr; t && t->parent(); t = t->parent())
        names.push_back(&t->gameObject().name);
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) path += (path.empty() ? "" : "/") + **it;
    return path;
}
} // namespace

// Every error is counted but only the first kMaxErrorsPerFile are stored; Finish reports the rest
// as a number. The line is searched for in the file's text only here, so places cost no such
// search while the file is correct.
void TreeBuilder::Error(const std::string& pointer, const GameObject* object, std::string message) {
    if (++m_ErrorCount > kMaxErrorsPerFile) return;
    DataError error;
    error.file = m_File.path;
    std::string objectPath = PathOf(object);
    // The object path helps someone who knows the scene, the pointer someone who looks at the
    // file. Without an object path the pointer stands alone.
    error.where = objectPath.empty() ? pointer : objectPath + " (" + pointer + ")";
    error.line = LineOfPointer(m_File.text, pointer);
    error.message = std::move(message);
    m_Errors.push_back(std::move(error));
}

// Once the limit is reached, the count goes up without building a pointer that nobody would see. A
// file with thousands of mistakes stays cheap this way.
void TreeBuilder::Error(Place place, const GameObject* object, std::string message) {
    if (m_ErrorCount >= kMaxErrorsPerFile) {
        ++m_ErrorCount;
        return;
    }
    Error(m_Places.Pointer(place), object, std::move(message));
}

void TreeBuilder::Error(Place place, std::string_view key, const GameObject* object, std::string message) {
    if (m_ErrorCount >= kMaxErrorsPerFile) {
        ++m_ErrorCount;
        return;
    }
    Error(m_Places.Pointer(place, key), object, std::move(message));
}

// A null answer is stored as well, so an unknown type used by many components is looked up in the
// registry once.
const ClassInfo* TreeBuilder::FindClass(std::string_view name) {
    auto it = m_Classes.find(name);
    if (it == m_Classes.end()) it = m_Classes.emplace(name, Registry::Find(std::string(name))).first;
    return it->second;
}

// Call it last, after LoadPendingFields, which can still add errors. With three errors above the
// limit the closing entry reads "and 3 more errors"; its line of 0 makes DataError::ToString leave
// the number out.
void TreeBuilder::Finish() {
    if (m_ErrorCount > kMaxErrorsPerFile)
        m_Errors.push_back({m_File.path, {}, 0,
                            "and " + std::to_string(m_ErrorCount - kMaxErrorsPerFile) + " more errors"});
}

// Objects and components share one set of ids. For a duplicate, emplace keeps the first holder, so
// references go on meaning that one while the second is reported.
void TreeBuilder::RegisterId(const JsonValue& id, Object& object, Place place, const GameObject* owner) {
    if (!IsInteger(id)) {
        Error(place, "id", owner, "an id is an integer, found " + Describe(id));
        return;
    }
    if (!m_Ids.emplace(IntegerOf(id), &object).second)
        Error(place, "id", owner, "id " + Dump(id) + " is used twice in this file");
}

// Returns null only when the entry is not an object or its template cannot be loaded. Other
// mistakes are reported and building goes on, so one load shows many of them. Component fields are
// only queued here: LoadPendingFields must follow once all entries are built.
GameObject* TreeBuilder::BuildObject(const JsonValue& entry, Place place, Transform& parent) {
    const GameObject* parentObject = &parent.gameObject();
    if (!entry.is_object()) {
        // The object does not exist yet, so this and the errors up to its creation are reported
        // against the parent.
        Error(place, parentObject, "an object entry is a JSON object, found " + Describe(entry));
        return nullptr;
    }
    const SortedMembers members(entry);
    std::string name = "GameObject";
    const JsonValue* nameValue = members.Find("name");
    const bool named = nameValue != nullptr;
    if (named) {
        if (nameValue->is_string()) name = TextOf(*nameValue);
        else Error(place, "name", parentObject, "a name is a text, found " + Describe(*nameValue));
    }

    GameObject* object = nullptr;
    const JsonValue* templateValue = members.Find("template");
    const bool isCopy = templateValue != nullptr;
    if (isCopy) {
        const JsonValue& templatePath = *templateValue;
        if (!templatePath.is_string()) {
            Error(place, "template", parentObject, "a template is a path text, found " + Describe(templatePath));
            return nullptr;
        }
        // The template's own errors go into the same list. Remembering its size lets the message
        // below quote the first one that this load added, which is the nearest to the cause.
        std::size_t before = m_Errors.size();
        GameObject* original = m_Store.LoadTemplateAt(TextOf(templatePath), m_Errors, m_Package, m_Depth + 1);
        if (!original) {
            std::string why = m_Errors.size() > before ? m_Errors[before].message : "it could not be loaded";
            Error(place, "template", parentObject,
                  "template \"" + std::string(TextOf(templatePath)) + "\": " + why);
            return nullptr;
        }
        // The store's original stays as it is; the entry's remaining keys change the copy alone.
        object = Object::Instantiate(*original, &parent);
        object->name = named ? name : original->name;
    } else {
        object = parent.gameObject().world().CreateGameObject(std::move(name));
        object->transform().SetParent(&parent, false);
    }

    // One pass over the keys, in key order; children come last so that they see their parent complete.
    JsonValue children;
    bool hasChildren = false;
    for (const SortedMembers::Entry& member : members) {
        const std::string_view key = member.key;
        const JsonValue& value = member.value;
        // Both were dealt with above, because they decide how the object is made.
        if (key == "name" || key == "template") continue;
        if (key == "transform") {
            ReadTransform(*object, value, m_Places.Key(place, "transform"));
        } else if (key == "components" || key == "children") {
            // A copy gets its components and children from the template. The entry can still set
            // its name, transform, id, tag, layer, active and static.
            if (isCopy) {
                Error(place, key, object, "a copy of a template has no " + std::string(key) + " of its own");
            } else if (!value.is_array()) {
                Error(place, key, object, std::string(key) + " are a list, found " + Describe(value));
            } else if (key == "children") {
                // "children" sorts before "components", "layer" and "transform", so building them
                // at this point would put them under an object without its components or position.
                children = value;
                hasChildren = true;
            } else {
                const Place components = m_Places.Key(place, "components");
                std::size_t i = 0;
                for (JsonValue component : ArrayOf(value))
                    ReadComponent(*object, component, m_Places.Index(components, i++));
            }
        } else if (key == "id") {
            // On a copy, the id stands for the copy's top object.
            RegisterId(value, *object, place, object);
        } else if (key == "tag") {
            if (!value.is_string()) {
                Error(place, "tag", object, "a tag is a text, found " + Describe(value));
            } else {
                const std::string tag(TextOf(value));
                if (!Tags::IsDefined(tag)) Error(place, "tag", object, "unknown tag \"" + tag + "\"");
                else object->SetTag(tag);
            }
        } else if (key == "layer") {
            // Stays at -1 when the value is unusable; the object then keeps the layer it has, and
            // the error is already reported.
            int layer = -1;
            if (value.is_string()) {
                const std::string layerName(TextOf(value));
                layer = Layers::NameToLayer(layerName);
                if (layer < 0) Error(place, "layer", object, "unknown layer \"" + layerName + "\"");
            } else if (IsInteger(value) && IntegerOf(value) >= 0 && IntegerOf(value) < Layers::kCount) {
                // The range was tested on the wide integer first, so a huge number cannot be cut
                // down to a valid layer by this cast.
                layer = static_cast<int>(IntegerOf(value));
            } else {
                Error(place, "layer", object, "a layer is a layer name or a number 0-31, found " + Describe(value));
            }
            if (layer >= 0) object->SetLayer(layer);
        } else if (key == "active") {
            // value_unsafe skips the check for a wrong type and is allowed only because is_bool
            // was asked first.
            if (value.is_bool()) object->SetActive(value.get_bool().value_unsafe());
            else Error(place, "active", object, "active is true or false, found " + Describe(value));
        } else if (key == "static") {
            if (value.is_bool()) object->isStatic = value.get_bool().value_unsafe();
            else Error(place, "static", object, "static is true or false, found " + Describe(value));
        } else {
            Error(place, key, object, "unknown key \"" + std::string(key) + "\" of an object");
        }
    }
    if (hasChildren) {
        const Place under = m_Places.Key(place, "children");
        std::size_t i = 0;
        // The result is not needed, as a child hangs itself under the parent. One that fails is
        // left out and its siblings are still built, with i counting it so that later places stay
        // right.
        for (JsonValue child : ArrayOf(children))
            BuildObject(child, m_Places.Index(under, i++), object->transform());
    }
    return object;
}

// Only the keys present are set. A copy of a template can thus change its position and keep the
// template's rotation and scale, and one bad key does not stop the others.
void TreeBuilder::ReadTransform(GameObject& object, const JsonValue& transform, Place place) {
    if (!transform.is_object()) {
        Error(place, &object, "a transform is an object with position, rotation and scale, found " +
                                     Describe(transform));
        return;
    }
    Transform& t = object.transform();
    for (const SortedMembers::Entry& item : SortedMembers(transform)) {
        const std::string_view key = item.key;
        if (!IsOneOf(key, kTransformKeys)) {
            Error(place, key, &object, "unknown key \"" + std::string(key) + "\" of a transform");
            continue;
        }
        float v[4];
        // The length of the list chooses the meaning: three numbers are Euler angles, four a
        // quaternion. The quaternion need not have length 1, as [0, 0, 0, 2] becomes (0, 0, 0, 1),
        // but all zeros have no direction to normalize and are refused.
        if (key == "rotation") {
            if (ReadFloats(item.value, v, 3)) {
                t.SetLocalRotation(Quaternion::Euler(v[0], v[1], v[2]));
            } else if (ReadFloats(item.value, v, 4) && (v[0] != 0 || v[1] != 0 || v[2] != 0 || v[3] != 0)) {
                t.SetLocalRotation(Quaternion(v[0], v[1], v[2], v[3]).normalized());
            } else {
                Error(place, key, &object,
                      "a rotation is Euler angles [x, y, z] or a non-zero quaternion [x, y, z, w], found " +
                          Describe(item.value));
            }
        } else if (!ReadFloats(item.value, v, 3)) {
            Error(place, key, &object,
                  "a " + std::string(key) + " is [x, y, z] of finite numbers, found " + Describe(item.value));
        } else if (key == "position") {
            t.SetLocalPosition({v[0], v[1], v[2]});
        } else {
            t.SetLocalScale({v[0], v[1], v[2]});
        }
    }
}

// Creates and attaches the component at once but leaves its fields for later, because they may
// refer to objects further down in the file.
void TreeBuilder::ReadComponent(GameObject& object, const JsonValue& entry, Place place) {
    if (!entry.is_object()) {
        Error(place, &object, "a component entry is a JSON object, found " + Describe(entry));
        return;
    }
    const SortedMembers members(entry);
    // Unknown keys are reported without giving up on the component.
    for (const SortedMembers::Entry& item : members)
        if (!IsOneOf(item.key, kComponentKeys))
            Error(place, item.key, &object, "unknown key \"" + std::string(item.key) + "\" of a component");
    const JsonValue* type = members.Find("type");
    if (!type || !type->is_string()) {
        Error(place, &object, "a component needs a \"type\" text");
        return;
    }
    const std::string_view typeName = TextOf(*type);
    // Each object already has its transform, so this gets a message of its own that points to the
    // right key.
    if (typeName == "Transform") {
        Error(place, "type", &object, "the transform is given by the object's \"transform\", not as a component");
        return;
    }
    const ClassInfo* info = FindClass(typeName);
    if (!info) {
        Error(place, "type", &object, "unknown component type \"" + std::string(typeName) + "\"");
        return;
    }
    // The registry also knows classes that are not components, and a class without create cannot
    // be made.
    if (!IsComponentClass(*info) || !info->create) {
        Error(place, "type", &object,
              "\"" + std::string(typeName) + "\" is not a component that can be added" +
                  (info->create ? "" : " (abstract)"));
        return;
    }
    std::unique_ptr<Object> made = info->create();
    // The cast is tested while made still owns the object, so the early return below destroys it.
    auto* component = dynamic_cast<Component*>(made.get());
    if (!component) {
        Error(place, "type", &object, "\"" + std::string(typeName) + "\" did not make a component");
        return;
    }
    // Ownership moves from made to a pointer of the component type, which AttachComponent takes
    // over. Without the release both would delete the same object.
    made.release();
    object.AttachComponent(std::unique_ptr<Component>(component));
    // Registered before any field is loaded, so fields anywhere in the file can refer to this
    // component, including its own.
    if (const JsonValue* id = members.Find("id")) RegisterId(*id, *component, place, &object);
    if (const JsonValue* fields = members.Find("fields")) {
        if (!fields->is_object()) Error(place, "fields", &object, "fields are a JSON object, found " + Describe(*fields));
        else m_Pending.push_back({component, info, *fields, m_Places.Key(place, "fields")});
    }
}

// instance has to be the address of the Object base, as both callers pass it: field->address
// starts from there, and the void pointer can no longer be adjusted. object only serves the error
// messages and may be null.
void TreeBuilder::LoadFields(void* instance, const ClassInfo& info, const JsonValue& fields, Place place,
                             const GameObject* object) {
    for (const SortedMembers::Entry& item : SortedMembers(fields)) {
        const FieldInfo* field = info.FindField(item.key);
        if (!field) {
            Error(place, item.key, object, "unknown field \"" + std::string(item.key) + "\" of " + info.name);
            continue;
        }
        // A reference field leads back to ResolveReference, which throws. The catch adds the place
        // and the name, as in "Gun.target: dangling reference ...", and the loop goes on with the
        // next field.
        try {
            LoadValue(*field->type, field->address(instance), item.value, *this);
        } catch (const std::exception& error) {
            Error(place, item.key, object, info.name + "." + std::string(item.key) + ": " + error.what());
        }
    }
}

// Must run after the last BuildObject for the file. By then all ids are registered, so a field of
// the first object can refer to the last one.
void TreeBuilder::LoadPendingFields() {
    for (const PendingFields& pending : m_Pending)
        LoadFields(static_cast<Object*>(pending.component), *pending.info, pending.fields, pending.place,
                   &pending.component->gameObject());
    // Emptied so that a second call does not load the same fields again.
    m_Pending.clear();
}

// An asset belongs to no object in the tree, so its errors are located by the pointer alone.
void TreeBuilder::LoadAssetFields(Object& asset, const ClassInfo& info, const JsonValue& fields, Place place) {
    LoadFields(&asset, info, fields, place, nullptr);
}

// First finds what the reference names, then fits it to the target type. It does not know which
// field asked and therefore throws instead of reporting; LoadFields catches. A JSON null is
// refused here, so it has to be handled before the call.
Object* TreeBuilder::ResolveReference(const JsonValue& reference, const std::type_info& target) {
    if (!reference.is_object() || SizeOf(reference) != 1)
        throw FieldError("a reference is {\"ref\": id}, {\"template\": path}, {\"asset\": path} or null; found " +
                         Describe(reference));
    // The size was checked to be exactly 1, so there is a first member and no second one to
    // overlook.
    const auto member = *ObjectOf(reference).begin();
    const std::string_view key = member.key;
    const JsonValue value = member.value;
    Object* found = nullptr;
    if (key == "ref") {
        if (!IsInteger(value)) throw FieldError("a ref is an integer id, found " + Describe(value));
        // Holds only what RegisterId has seen so far, which is why fields wait until the tree is
        // complete.
        auto it = m_Ids.find(IntegerOf(value));
        if (it == m_Ids.end())
            throw FieldError("dangling reference: nothing in this file has id " + Dump(value));
        found = it->second;
    } else if (key == "template" || key == "asset") {
        if (!value.is_string()) throw FieldError("a " + std::string(key) + " is a path text, found " + Describe(value));
        // As for templates in BuildObject: the load adds its errors to the shared list, and the
        // first new one is repeated in the exception, so that the field's own error also names the
        // cause.
        std::size_t before = m_Errors.size();
        found = key == "template"
                    ? static_cast<Object*>(m_Store.LoadTemplateAt(TextOf(value), m_Errors, m_Package, m_Depth + 1))
                    : m_Store.LoadAsset(TextOf(value), m_Errors, m_Package);
        if (!found) {
            std::string why = m_Errors.size() > before ? m_Errors[before].message : "it could not be loaded";
            throw FieldError(std::string(key) + " \"" + std::string(TextOf(value)) + "\": " + why);
        }
    } else {
        throw FieldError("a reference is {\"ref\": id}, {\"template\": path}, {\"asset\": path} or null; found key \"" +
                         std::string(key) + "\"");
    }

    // An object stands for its transform, or for its first component of the wanted class.
    auto* gameObject = dynamic_cast<GameObject*>(found);
    // A target of Object takes whatever was found. A target of GameObject takes only an object; a
    // component is not replaced by the object it sits on.
    if (target == typeid(GameObject) || target == typeid(Object)) {
        if (!gameObject && target == typeid(GameObject)) {
            const ClassInfo* info = Registry::Of(*found);
            throw FieldError("the reference names " + (info ? "a " + info->name : std::string("something")) +
                             " where an object is wanted");
        }
        return found;
    }
    // Here an object is turned into its transform, but another component on that object is
    // refused.
    if (target == typeid(Transform)) {
        if (gameObject) return &gameObject->transform();
        if (dynamic_cast<Transform*>(found)) return found;
        throw FieldError("the reference names something other than an object where a transform is wanted");
    }
    // Null when the target is not a registered class, which the messages call a contract.
    const ClassInfo* wanted = Registry::Find(target);
    if (gameObject) {
        // Without class information there is no way to choose among the object's components, so
        // the reference has to name the component by its own id.
        if (!wanted)
            throw FieldError("a reference to a contract names the component itself, not the object \"" +
                             gameObject->name + "\"");
        // The order of the components decides: with two that match, the first is taken. IsA lets a
        // derived class match as well.
        for (const auto& component : gameObject->components())
            if (const ClassInfo* info = Registry::Of(*component); info && info->IsA(*wanted)) return component.get();
        throw FieldError("\"" + gameObject->name + "\" has no " + wanted->name + " component");
    }
    // A registered class is checked here; a contract is checked by the field itself (dynamic_cast).
    if (wanted) {
        // info is null for an object of an unregistered type. Its class cannot be compared, so it
        // is refused too.
        const ClassInfo* info = Registry::Of(*found);
        if (!info || !info->IsA(*wanted))
            throw FieldError("the referenced " + (info ? info->name : std::string("object")) + " is not a " + wanted->name);
    }
    return found;
}

// The saving half of the interface, which loading does not need.
Json TreeBuilder::WriteReference(const Object*) { return nullptr; }

} // namespace engine
