// Field type of a list of shared records: the bindings hand out their own entries to every caller, so each entry
// lives in its own allocation and stays valid while the list is edited. Stored in files as the plain record.
#pragma once

#include <memory>

#include "engine/core/Reflection.h"

namespace Tarrow::Core::Input::detail {

template <class Record>
engine::TypeDescriptor SharedRecordDescriptor() {
    using Shared = std::shared_ptr<Record>;
    engine::TypeDescriptor d;
    d.name = Record::kReflectedStruct;
    d.kind = engine::FieldKind::Struct;
    d.type = &typeid(Shared);
    d.structInfo = [] { return engine::detail::StructInfoOf(typeid(Record)); };
    d.heldRecord = [](const void* value) -> void* { return static_cast<const Shared*>(value)->get(); };
    // A copied list gets records of its own.
    d.copy = [](void* destination, const void* source) {
        const Shared& from = *static_cast<const Shared*>(source);
        *static_cast<Shared*>(destination) = from ? std::make_shared<Record>(*from) : nullptr;
    };
    // A record read from a file is a new one: whoever holds the old entry keeps it unchanged.
    d.replace = [](void* value, engine::TypeDescriptor::Filler fill, void* state) {
        Shared fresh = std::make_shared<Record>();
        fill(state, &fresh);
        *static_cast<Shared*>(value) = std::move(fresh);
    };
    return d;
}

}  // namespace Tarrow::Core::Input::detail

namespace Tarrow::Core::Input::detail {

// Registers a record under a registry name of its own: "Button" and "Axis" are too likely to be taken by other
// classes (the interface's buttons), and the registry keeps one class per name.
template <class Record, class Builder>
bool RegisterRecord(const char* registryName, const char* qualifiedName, Builder&& build) {
    auto info = std::make_unique<engine::ClassInfo>();
    info->name = registryName;
    info->qualifiedName = qualifiedName;
    info->type = typeid(Record);
    info->isStruct = true;
    engine::ClassInfo& added = engine::Registry::Add(std::move(info));
    engine::ClassBuilder<Record> builder(added);
    build(builder);
    return true;
}

}  // namespace Tarrow::Core::Input::detail
