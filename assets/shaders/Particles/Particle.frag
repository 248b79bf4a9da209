// Particles and lines: texture × tint × the particle's (or line's) colour. Additive shaders fog towards black
// (the renderer sets their fog colour so), which fades them out.
in vec3 v_WorldPosition;
in vec2 v_UV;
in vec4 v_Color;
out vec4 o_Color;
uniform vec4 _TintColor;
uniform sampler2D _MainTex;
void main() {
    vec4 color = texture(_MainTex, v_UV) * _TintColor * v_Color;
    o_Color = vec4(ApplyFog(color.rgb, v_WorldPosition), color.a);
}
