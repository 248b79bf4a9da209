// A lens's barrel (negative) or pincushion (positive) distortion: each point is read from its distance r from the
// middle scaled by 1 + k r² + kcube r³, with r² in aspect-corrected units; what would be read from outside the
// picture is black.
in vec2 v_UV;
out vec4 o_Color;
uniform sampler2D _MainTex;
uniform float _Distortion;
uniform float _CubicDistortion;
void main() {
    float aspect = _ScreenParams.y > 0.0 ? _ScreenParams.x / _ScreenParams.y : 1.0;
    vec2 centred = v_UV - 0.5;
    vec2 scaled = vec2(centred.x * aspect, centred.y);
    float r2 = dot(scaled, scaled);
    float factor = 1.0 + r2 * (_Distortion + _CubicDistortion * sqrt(r2));
    // Normalise so the corners stay where they were.
    float corner2 = 0.25 * (aspect * aspect + 1.0);
    float cornerFactor = 1.0 + corner2 * (_Distortion + _CubicDistortion * sqrt(corner2));
    vec2 uv = 0.5 + centred * factor / max(cornerFactor, 0.01);
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0) o_Color = vec4(0.0, 0.0, 0.0, 1.0);
    else o_Color = vec4(texture(_MainTex, uv).rgb, 1.0);
}
