// A skeleton as the organic models use it: joints by name with their rest positions in the model's space (every
// bone's rest rotation is the identity), the segment each bone spans for skinning, and the nodes and bone list it
// adds to a model.
#pragma once

#include <string>
#include <vector>

#include "ModelWriter.h"
#include "Organic.h"

namespace modelgen {

struct Joint {
    std::string name;
    std::string parent;  // empty: below the armature
    Vector3 position;    // in the model's space
    Vector3 tail;        // where the bone's flesh ends (its child's joint, a fingertip, the crown)
    float radius;        // the flesh's rough thickness around it
};

class Skeleton {
public:
    explicit Skeleton(std::vector<Joint> joints) : m_Joints(std::move(joints)) {}

    Vector3 operator[](const std::string& joint) const { return Find(joint).position; }
    const Joint& Find(const std::string& joint) const;
    int Index(const std::string& joint) const;
    const std::vector<Joint>& joints() const { return m_Joints; }

    // The bones' segments for skinning a piece, limited to the named bones.
    std::vector<BoneSegment> Segments(const std::vector<std::string>& bones) const;
    // Adds "Armature" below `root` and a node per joint (in order), and lists them as the model's bones.
    void AddTo(ModelSpec& model, const std::string& root) const;

private:
    std::vector<Joint> m_Joints;
};

}  // namespace modelgen
