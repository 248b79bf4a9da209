// Lit surfaces: colour × texture, a tangent-space normal map (when the material sets one: NORMAL_MAP), emission,
// fog and the sun's shadow.
in vec3 v_WorldPosition;
in vec3 v_Normal;
in vec4 v_Tangent;
in vec2 v_UV;
in vec4 v_Color;
out vec4 o_Color;

uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform sampler2D _BumpMap;
uniform float _BumpScale;
uniform vec4 _EmissionColor;
uniform sampler2D _EmissionMap;
uniform float _Glossiness;

void main() {
    vec2 uv = v_UV * _MainTex_ST.xy + _MainTex_ST.zw;
    vec4 albedo = texture(_MainTex, uv) * _Color * v_Color;
    vec3 normal = normalize(v_Normal);
    if (!gl_FrontFacing) normal = -normal;
#ifdef NORMAL_MAP
    vec3 tangent = normalize(v_Tangent.xyz - normal * dot(normal, v_Tangent.xyz));
    vec3 bitangent = cross(normal, tangent) * (v_Tangent.w < 0.0 ? -1.0 : 1.0);
    vec3 mapped = texture(_BumpMap, uv).xyz * 2.0 - 1.0;
    mapped.xy *= _BumpScale;
    if (length(v_Tangent.xyz) > 0.01) normal = normalize(tangent * mapped.x + bitangent * mapped.y + normal * mapped.z);
#endif
    vec3 color = Lighting(v_WorldPosition, normal, albedo.rgb, _Glossiness);
    color += _EmissionColor.rgb * texture(_EmissionMap, uv).rgb;
    o_Color = vec4(ApplyFog(color, v_WorldPosition), albedo.a);
}
