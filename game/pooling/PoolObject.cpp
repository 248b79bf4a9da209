/*
 * Lets a copy put itself away by going inactive, which leaves it reusable.
 */
#include "game/pooling/PoolObject.h"

#include "engine/core/Reflection.h"

void PoolObject::Destroy() { gameObject().SetActive(false); }

TARROW_REFLECT(PoolObject, engine::Behaviour, [](auto& c) {
    c.op("OnObjectReuse", &PoolObject::OnObjectReuse);
    c.op("Destroy", &PoolObject::Destroy);
});
