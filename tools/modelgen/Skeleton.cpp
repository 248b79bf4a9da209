/*
 * Finds joints by scanning the list for an exact name, and turns that list into skinning segments
 * and model nodes. An unknown name throws, so a misspelt bone stops the build.
 */
#include "Skeleton.h"

#include <stdexcept>

namespace modelgen {

const Joint& Skeleton::Find(const std::string& joint) const {
    for (const Joint& j : m_Joints)
        if (j.name == joint) return j;
    throw std::runtime_error("the skeleton has no joint \"" + joint + "\"");
}

int Skeleton::Index(const std::string& joint) const {
    for (std::size_t i = 0; i < m_Joints.size(); ++i)
        if (m_Joints[i].name == joint) return static_cast<int>(i);
    throw std::runtime_error("the skeleton has no joint \"" + joint + "\"");
}

std::vector<BoneSegment> Skeleton::Segments(const std::vector<std::string>& bones) const {
    std::vector<BoneSegment> segments;
    for (const std::string& bone : bones) {
        const Joint& j = Find(bone);
        // The index is the joint's place in m_Joints. AddTo lists the bones in that same order, so
        // the two agree when model.bones starts out empty.
        segments.push_back({Index(bone), j.position, j.tail, j.radius});
    }
    return segments;
}

void Skeleton::AddTo(ModelSpec& model, const std::string& root) const {
    model.nodes.emplace_back("Armature", root);
    for (const Joint& j : m_Joints) {
        const Vector3 parentAt = j.parent.empty() ? Vector3() : Find(j.parent).position;
        model.nodes.emplace_back(j.name, j.parent.empty() ? "Armature" : j.parent, j.position - parentAt);
        model.bones.push_back(j.name);
    }
}

}  // namespace modelgen
