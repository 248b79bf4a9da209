// A lens's distortion in two terms: each point is read from its distance r from the middle (1 at the corners)
// scaled by 1 + 0.15 (k r² + kcube r³), normalised so the corners stay put. With the defaults (k = -0.5,
// kcube = 1.5) the middle is gently magnified and straight lines bow outwards, as through a wide lens.
in vec2 v_UV;
out vec4 o_Color;
uniform sampler2D _MainTex;
uniform float _Distortion;
uniform float _CubicDistortion;
void main() {
    float aspect = _ScreenParams.y > 0.0 ? _ScreenParams.x / _ScreenParams.y : 1.0;
    vec2 centred = v_UV - 0.5;
    float corner = 0.5 * sqrt(aspect * aspect + 1.0);
    float r = length(vec2(centred.x * aspect, centred.y)) / corner;
    float factor = 1.0 + 0.15 * (_Distortion * r * r + _CubicDistortion * r * r * r);
    float cornerFactor = 1.0 + 0.15 * (_Distortion + _CubicDistortion);
    vec2 uv = 0.5 + centred * factor / max(cornerFactor, 0.01);
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0) o_Color = vec4(0.0, 0.0, 0.0, 1.0);
    else o_Color = vec4(texture(_MainTex, uv).rgb, 1.0);
}
