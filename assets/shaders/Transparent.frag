// Lit see-through surfaces: the colour's (and texture's) alpha says how much shows.
in vec3 v_WorldPosition;
in vec3 v_Normal;
in vec2 v_UV;
in vec4 v_Color;
out vec4 o_Color;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _Glossiness;
void main() {
    vec4 albedo = texture(_MainTex, v_UV) * _Color * v_Color;
    vec3 normal = normalize(v_Normal);
    if (!gl_FrontFacing) normal = -normal;
    vec3 color = Lighting(v_WorldPosition, normal, albedo.rgb, _Glossiness);
    o_Color = vec4(ApplyFog(color, v_WorldPosition), albedo.a);
}
