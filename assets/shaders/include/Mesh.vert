// The vertex stage of every mesh shader: instanced model matrices, GPU skinning (SKINNED), baked-animation
// crowds (BAKED: BakedSkin comes with the variant), and the values the fragment stages read.
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec4 a_Tangent;
layout(location = 3) in vec2 a_UV;
layout(location = 4) in vec4 a_Color;
layout(location = 5) in ivec4 a_BoneIndices;
layout(location = 6) in vec4 a_BoneWeights;
layout(location = 7) in vec2 a_UV2;
layout(location = 8) in mat4 a_Model;
layout(location = 12) in int a_BoneOffset;     // skinned: the first bone matrix; baked: the frame before its time
layout(location = 13) in vec2 a_BakedFrame;     // baked: rows on to the frame after it, how far towards it
layout(location = 14) in float a_InstanceValue;  // the shader's perInstance property for this copy

out vec3 v_WorldPosition;
out vec3 v_Normal;
out vec4 v_Tangent;
out vec2 v_UV;
out vec4 v_Color;
flat out float v_InstanceValue;

void main() {
#ifdef SKINNED
    // BoneMatrix (bone → world) and BONE_INFLUENCES (1–4: the most bones any vertex of the mesh has, heaviest
    // first) come with the skinned variant, from the renderer.
    mat4 model = BoneMatrix(a_BoneOffset + a_BoneIndices[0]) * a_BoneWeights[0];
    for (int i = 1; i < BONE_INFLUENCES; ++i) model += BoneMatrix(a_BoneOffset + a_BoneIndices[i]) * a_BoneWeights[i];
#elif defined(BAKED)
    // BakedSkin comes with the baked variant.
    mat4 model = a_Model * BakedSkin(a_BoneIndices, a_BoneWeights, a_BoneOffset, a_BakedFrame);
#else
    mat4 model = a_Model;
#endif
    vec4 world = model * vec4(a_Position, 1.0);
    // The inverse transpose of a rotation and scale is the same rotation with the scale inverted: dividing the
    // normal by each axis's squared scale before rotating saves an inverse per vertex.
    mat3 linear = mat3(model);
    vec3 squaredScale = vec3(dot(linear[0], linear[0]), dot(linear[1], linear[1]), dot(linear[2], linear[2]));
    v_WorldPosition = world.xyz;
    v_Normal = normalize(linear * (a_Normal / max(squaredScale, vec3(1e-12))));
    v_Tangent = vec4(normalize(mat3(model) * a_Tangent.xyz), a_Tangent.w);
    v_UV = a_UV;
    v_Color = a_Color;
    v_InstanceValue = a_InstanceValue;
    gl_Position = _ViewProjection * world;
}
