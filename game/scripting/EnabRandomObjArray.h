// Before its first frame, shows one object of its list, each as likely as the others: a random variant.
#pragma once

#include <vector>

#include "engine/core/Core.h"

class EnabRandomObjArray : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> obj;

    void Start() override;
};
