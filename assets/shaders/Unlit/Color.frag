// One flat colour, no light; fog still applies.
in vec3 v_WorldPosition;
out vec4 o_Color;
uniform vec4 _Color;
void main() { o_Color = vec4(ApplyFog(_Color.rgb, v_WorldPosition), _Color.a); }
