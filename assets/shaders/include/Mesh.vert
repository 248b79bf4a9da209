// The vertex stage of every mesh shader: instanced model matrices, GPU skinning (SKINNED), and the values
// the fragment stages read.
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec4 a_Tangent;
layout(location = 3) in vec2 a_UV;
layout(location = 4) in vec4 a_Color;
layout(location = 5) in ivec4 a_BoneIndices;
layout(location = 6) in vec4 a_BoneWeights;
layout(location = 7) in vec2 a_UV2;
layout(location = 8) in mat4 a_Model;
layout(location = 12) in int a_BoneOffset;

out vec3 v_WorldPosition;
out vec3 v_Normal;
out vec4 v_Tangent;
out vec2 v_UV;
out vec4 v_Color;

void main() {
#ifdef SKINNED
    // BoneMatrix (bone → world) comes with the skinned variant, from the renderer.
    mat4 model = BoneMatrix(a_BoneOffset + a_BoneIndices.x) * a_BoneWeights.x +
                 BoneMatrix(a_BoneOffset + a_BoneIndices.y) * a_BoneWeights.y +
                 BoneMatrix(a_BoneOffset + a_BoneIndices.z) * a_BoneWeights.z +
                 BoneMatrix(a_BoneOffset + a_BoneIndices.w) * a_BoneWeights.w;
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
    gl_Position = _ViewProjection * world;
}
