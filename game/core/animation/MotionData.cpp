#include "game/core/animation/MotionData.h"

#include "engine/core/Reflection.h"
#include "engine/data/Data.h"

namespace Tarrow::Core::Animation {

std::optional<FieldFault> MotionData::FindRangeFault() const {
    // Degrees of swing and offset stay within a right angle either way (a negative amplitude swings the other
    // way); the follow speed is divided by the smoothness.
    constexpr float kAngle = 90, kPosition = 1, kFactor = 10;
    if (auto fault = FieldLimits::FirstFault({
            {"m_Speed", m_Speed, 0, kFactor},
            {"m_Smoothness", m_Smoothness, 0.01f, kFactor},
            {"m_HorizontalAmplitude", m_HorizontalAmplitude, -kAngle, kAngle},
            {"m_VerticalAmplitude", m_VerticalAmplitude, -kAngle, kAngle},
            {"m_RotationAmplitude", m_RotationAmplitude, -kAngle, kAngle},
            {"m_VelocityInfluence", m_VelocityInfluence, -kFactor, kFactor},
            {"m_PositionOffset", m_PositionOffset.x, -kPosition, kPosition},
            {"m_PositionOffset", m_PositionOffset.y, -kPosition, kPosition},
            {"m_PositionOffset", m_PositionOffset.z, -kPosition, kPosition},
            {"m_RotationOffset", m_RotationOffset.x, -kAngle, kAngle},
            {"m_RotationOffset", m_RotationOffset.y, -kAngle, kAngle},
            {"m_RotationOffset", m_RotationOffset.z, -kAngle, kAngle},
        }))
        return fault;
    // The curve scales the vertical swing over the stride: its keys lie near 0..1.
    for (const engine::Keyframe& key : m_VerticalAnimationCurve.keys)
        if (auto fault = FieldLimits::FirstFault({{"m_VerticalAnimationCurve", key.value, -kFactor, kFactor}}))
            return FieldFault{fault->m_Field, "a key of " + fault->m_Message};
    return std::nullopt;
}

namespace {
// A gait file out of range is refused as a gun file is: the view would spin, jump or stall while walking.
const bool k_ChecksGaitFiles = engine::RegisterAssetLoadCheck<MotionData>([](MotionData& gait, engine::AssetCheck& check) {
    if (auto fault = gait.FindRangeFault()) check.Error("/fields/" + fault->m_Field, fault->m_Message);
});
}  // namespace

}  // namespace Tarrow::Core::Animation

TARROW_REFLECT(Tarrow::Core::Animation::MotionData, engine::Object, [](auto& c) {
    TARROW_FIELD(m_Speed);
    TARROW_FIELD(m_Smoothness);
    TARROW_FIELD(m_HorizontalAmplitude);
    TARROW_FIELD(m_VerticalAmplitude);
    TARROW_FIELD(m_VerticalAnimationCurve);
    TARROW_FIELD(m_RotationAmplitude);
    TARROW_FIELD(m_VelocityInfluence);
    TARROW_FIELD(m_PositionOffset);
    TARROW_FIELD(m_RotationOffset);
});
