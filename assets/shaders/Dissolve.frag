// Standard lighting on a surface that burns away: where the noise is below the dissolve amount the surface is
// gone, with a glowing rim at the edge. 0.08 and below leaves it whole.
in vec3 v_WorldPosition;
in vec3 v_Normal;
in vec2 v_UV;
in vec4 v_Color;
flat in float v_InstanceValue;  // "_DissolveAmount", per copy
out vec4 o_Color;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _NoiseTex;
uniform float _EdgeWidth;
uniform vec4 _EdgeColor;
uniform float _Glossiness;
void main() {
    float amount = clamp((v_InstanceValue - 0.08) / 0.92, 0.0, 1.0);
    float noise = texture(_NoiseTex, v_UV).r;
    if (amount > 0.0 && noise <= amount) discard;  // at or below: the noise reaches 1, and 1 leaves nothing
    vec4 albedo = texture(_MainTex, v_UV) * _Color * v_Color;
    vec3 normal = normalize(v_Normal);
    if (!gl_FrontFacing) normal = -normal;
    vec3 color = Lighting(v_WorldPosition, normal, albedo.rgb, _Glossiness);
    if (amount > 0.0 && noise < amount + _EdgeWidth) color += _EdgeColor.rgb;
    o_Color = vec4(ApplyFog(color, v_WorldPosition), albedo.a);
}
