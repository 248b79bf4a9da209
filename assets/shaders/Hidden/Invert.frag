// An image effect that turns the picture into its negative (a test of the image-effect path, and a sample).
in vec2 v_UV;
out vec4 o_Color;
uniform sampler2D _MainTex;
uniform float _Amount;
void main() {
    vec4 color = texture(_MainTex, v_UV);
    o_Color = vec4(mix(color.rgb, 1.0 - color.rgb, _Amount), 1.0);
}
