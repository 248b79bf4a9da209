// A stored list of pool entries that several scenes' object pools merge into their own at start
// (a named asset: {"type": "ObjectPoolPreset", "fields": {"m_library": {"m_nodes": [...]}}}).
#pragma once

#include "engine/core/Core.h"
#include "game/pooling/PoolLibrary.h"

class ObjectPoolPreset : public engine::Object {
public:
    Cinder::PoolLibrary& Library() { return m_library; }

    Cinder::PoolLibrary m_library;
};
