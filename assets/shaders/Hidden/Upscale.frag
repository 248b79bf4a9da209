// The smaller picture read with the texture's bilinear filter.
in vec2 v_UV;
out vec4 o_Color;
uniform sampler2D _MainTex;
void main() { o_Color = vec4(texture(_MainTex, v_UV).rgb, 1.0); }
