// The sky gradient behind a camera that clears to the sky: bottom colour below the horizon, top colour above.
in vec2 v_UV;
out vec4 o_Color;
uniform mat4 _InverseViewProjection;
uniform vec4 _SkyTop;
uniform vec4 _SkyHorizon;
uniform vec4 _SkyBottom;
void main() {
    vec4 far = _InverseViewProjection * vec4(v_UV * 2.0 - 1.0, 1.0, 1.0);
    vec4 near = _InverseViewProjection * vec4(v_UV * 2.0 - 1.0, -1.0, 1.0);
    vec3 direction = normalize(far.xyz / far.w - near.xyz / near.w);
    float up = direction.y;
    vec3 color = up >= 0.0 ? mix(_SkyHorizon.rgb, _SkyTop.rgb, pow(clamp(up, 0.0, 1.0), 0.6))
                           : mix(_SkyHorizon.rgb, _SkyBottom.rgb, pow(clamp(-up, 0.0, 1.0), 0.4));
    o_Color = vec4(color, 1.0);
}
