// A texture times a colour, no light; fog still applies.
in vec3 v_WorldPosition;
in vec2 v_UV;
out vec4 o_Color;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
void main() {
    vec4 color = texture(_MainTex, v_UV * _MainTex_ST.xy + _MainTex_ST.zw) * _Color;
    o_Color = vec4(ApplyFog(color.rgb, v_WorldPosition), color.a);
}
