// Four calls for the level: hide `turnOff` (disab), show `turnOn` (enabObj), enable `turnOnComponent`
// (enabComp), and enable `turnOffComponent` (disibComp, which, despite its name, switches its component on).
#pragma once

#include "engine/core/Core.h"

class DisableObj : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> turnOff;
    engine::Ref<engine::GameObject> turnOn;
    engine::Ref<engine::Behaviour> turnOnComponent;
    engine::Ref<engine::Behaviour> turnOffComponent;

    void disab();
    void enabObj();
    void enabComp();
    void disibComp();
};
