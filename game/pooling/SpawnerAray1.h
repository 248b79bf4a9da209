// SpawnerAray taking its enemies from the object pool at random spawn points; its clock restarts whenever it is
// enabled.
#pragma once

#include "game/pooling/SpawnerAray.h"

class SpawnerAray1 : public SpawnerAray {
public:
    std::vector<engine::Ref<engine::Transform>> spawnPoints;

    void OnEnable() override;

protected:
    void Spawn(engine::GameObject& chosen) override;
    const char* ClassName() const override { return "SpawnerAray1"; }

private:
    bool m_WarnedNoPoints = false;
};
