// Blood on the lens: the blood texture's alpha says at which amount each point is covered (edges first), so the
// stain creeps in from the edges as _BloodAmount grows from 0 to 1. Under the blood the picture is refracted by
// the clots' normals (_Distortion scales it) and tinted, and the clots catch a little light.
in vec2 v_UV;
out vec4 o_Color;
uniform sampler2D _MainTex;
uniform sampler2D _BloodTex;
uniform sampler2D _BloodBump;
uniform float _Distortion;
uniform float _BloodAmount;
void main() {
    vec4 blood = texture(_BloodTex, v_UV);
    float amount = clamp(_BloodAmount, 0.0, 1.0);
    // Covered where the point's threshold is reached; a soft rim where it is about to be.
    float cover = amount <= 0.0 ? 0.0 : smoothstep(1.0 - amount, 1.0 - amount + 0.08, blood.a);
    vec3 normal = texture(_BloodBump, v_UV).xyz * 2.0 - 1.0;
    vec2 refracted = v_UV + normal.xy * (0.02 * _Distortion * cover);
    vec3 picture = texture(_MainTex, refracted).rgb;
    float shine = pow(max(dot(normalize(normal), normalize(vec3(0.4, 0.6, 1.0))), 0.0), 24.0) * 0.25;
    vec3 stained = picture * blood.rgb * 1.2 + blood.rgb * 0.3 + vec3(shine);
    o_Color = vec4(mix(picture, stained, cover * 0.85), 1.0);
}
