// Pixels from the bottom-left corner of the target to clip space.
layout(location = 0) in vec2 a_Position;
layout(location = 1) in float a_Glyph;
layout(location = 3) in vec2 a_UV;
layout(location = 4) in vec4 a_Color;
uniform vec2 _ScreenSize;
out vec2 v_UV;
out vec4 v_Color;
out float v_Glyph;
void main() {
    v_UV = a_UV;
    v_Color = a_Color;
    v_Glyph = a_Glyph;
    gl_Position = vec4(a_Position / _ScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
