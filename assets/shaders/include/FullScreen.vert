// The vertex stage of image effects: one triangle covering the target, uv 0..1 over the picture.
out vec2 v_UV;
void main() {
    vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    v_UV = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
