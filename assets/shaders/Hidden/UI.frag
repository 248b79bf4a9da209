// A texture times the vertex colour, or, for glyphs, the vertex colour with the atlas's coverage as alpha.
in vec2 v_UV;
in vec4 v_Color;
in float v_Glyph;
out vec4 o_Color;
uniform sampler2D _MainTex;
uniform sampler2D _GlyphAtlas;
void main() {
    if (v_Glyph > 0.5)
        o_Color = vec4(v_Color.rgb, v_Color.a * texture(_GlyphAtlas, v_UV).r);
    else
        o_Color = texture(_MainTex, v_UV) * v_Color;
}
