// What a draw's program is told: the variant its material and mesh ask for, the camera-wide uniforms once per
// pass, the lights that light its layer, its material's properties and the GL state its shader asks for.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/internal/RenderSystemImpl.h"

namespace engine {
namespace {
// Fallback names that ApplyMaterial hands to gpu.Texture beside the wanted texture. As static
// strings they are built once, not for each draw.
const std::string kBumpTexture = "bump", kWhiteTexture = "white";
}
namespace render {

// Sets how an incoming pixel (source) joins the picture already there (destination). Off returns
// early, so the switch's own Off case is not reached and just completes the list.
void SetBlend(BlendMode mode) {
    if (mode == BlendMode::Off) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    switch (mode) {
        // Alpha has factors of its own so that coverage adds up: source alpha 0.5 over destination
        // alpha 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. With the colour factors it would be 0.5 * 0.5 +
        // 0.5 * 0.5 = 0.5, and the target would grow more transparent.
        case BlendMode::Alpha: glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
        // Adds the colour scaled by its alpha. The alpha factors 0 and 1 keep the destination's
        // alpha as it was.
        case BlendMode::Additive: glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE); break;
        // The source colour is taken as already multiplied by its alpha, so its factor is 1;
        // scaling by alpha again would darken soft edges.
        case BlendMode::Premultiplied: glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
        // The result is source times destination: 0.5 drawn on 0.5 leaves 0.25, and white leaves
        // the picture unchanged.
        case BlendMode::Multiply: glBlendFunc(GL_DST_COLOR, GL_ZERO); break;
        case BlendMode::Off: break;
    }
}

// Sets each piece of state without regard to what was set before, so it is right whatever GL
// holds. DrawState::Set reaches the same result but skips what it remembers as unchanged.
void SetRenderState(const ShaderDescription& d) {
    SetBlend(d.blend);
    if (d.offsetFactor != 0 || d.offsetUnits != 0) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(d.offsetFactor, d.offsetUnits);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    glDepthMask(d.zWrite ? GL_TRUE : GL_FALSE);
    if (d.zTest) {
        glEnable(GL_DEPTH_TEST);
        // Less-or-equal lets a surface drawn again at exactly the same depth pass, which a strict
        // less would reject.
        glDepthFunc(GL_LEQUAL);
    } else {
        // With the depth test disabled GL writes no depth either, whatever the depth mask says.
        glDisable(GL_DEPTH_TEST);
    }
    if (d.cull == CullMode::Off) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(d.cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }
}

// Compares the wanted state with that of the previous call and issues GL calls just for the
// differences. The record holds only while nothing else changes this state between calls; until
// m_Known is set, the whole state is sent.
void DrawState::Set(const ShaderDescription& d) {
    if (!m_Known || d.blend != m_Blend) SetBlend(d.blend);
    const bool offset = d.offsetFactor != 0 || d.offsetUnits != 0;
    // Compares the values, not just whether there is an offset, so going from one non-zero offset
    // to another still reaches glPolygonOffset.
    if (!m_Known || d.offsetFactor != m_OffsetFactor || d.offsetUnits != m_OffsetUnits) {
        if (offset) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(d.offsetFactor, d.offsetUnits);
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
    }
    if (!m_Known || d.zWrite != m_ZWrite) glDepthMask(d.zWrite ? GL_TRUE : GL_FALSE);
    if (!m_Known || d.zTest != m_ZTest) {
        if (d.zTest) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
    }
    if (!m_Known || d.cull != m_Cull) {
        if (d.cull == CullMode::Off) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            // Which side is the front is fixed by RenderFrame, which declares clockwise triangles
            // to be front faces.
            glCullFace(d.cull == CullMode::Back ? GL_BACK : GL_FRONT);
        }
    }
    m_Known = true;
    m_Blend = d.blend;
    m_OffsetFactor = d.offsetFactor;
    m_OffsetUnits = d.offsetUnits;
    m_ZWrite = d.zWrite;
    m_ZTest = d.zTest;
    m_Cull = d.cull;
}

}  // namespace render

// Finds the program for a material and a kind of draw through a small table per material, so that
// the shader library is asked once per kind and frame. A null material gets the error program.
ShaderProgram& RenderSystem::Impl::ProgramFor(Material* material, unsigned drawVariant) {
    if (!material) return shaders.ErrorProgram(drawVariant);
    MaterialPrograms& cached = programOf[material];
    // The table is keyed by address, which a new material may reuse after an old one is gone, so
    // the instance id is checked too. The frame check empties the table once a frame, which is how
    // a changed shader or bump map is picked up: in the next frame at the latest.
    if (cached.frame != frames || cached.materialId != material->GetInstanceID()) {
        cached.frame = frames;
        cached.materialId = material->GetInstanceID();
        cached.programs = {};
    }
    const int influences = InfluencesOf(drawVariant);
    // Slot 0 is the plain mesh, skinned draws use their influence count and baked ones 4 plus it:
    // 2 influences give slot 2 when skinned and slot 6 when baked. The bump map needs no slot of
    // its own, since it is looked up once for the slot and the table lasts one frame.
    ShaderProgram*& slot = cached.programs[drawVariant & kVariantSkinned ? influences
                                           : drawVariant & kVariantBaked ? 4 + influences
                                                                         : 0];
    if (!slot) {
        unsigned variant = drawVariant;
        if (auto bump = material->textures().find("_BumpMap"); bump != material->textures().end() && !bump->second.empty())
            variant |= kVariantNormalMap;
        slot = &shaders.Get(material->shader, variant);
    }
    return *slot;
}

// Sends what stays the same for the whole pass, once per program and pass. The program must be in
// use already, since glUniform calls write to the current program.
void RenderSystem::Impl::PassUniforms(ShaderProgram& program, bool shadowPass) {
    // A program not seen before gets a stamp of 0 here; RenderCamera and ShadowPass raise
    // passStamp, which makes earlier stamps out of date.
    unsigned& stamp = programStamp[program.id];
    if (stamp == passStamp) return;
    stamp = passStamp;
    // All bits set can't equal a real key, as LightUniforms leaves bits 32 to 62 clear, so the
    // first draw of the pass sends its lights.
    programLights[program.id] = ~0ull;  // no lights set in this pass yet
    const Matrix4x4& viewProjection = shadowPass ? pass.shadowViewProjection : pass.viewProjection;
    glUniformMatrix4fv(program.Uniform("_ViewProjection"), 1, GL_FALSE, viewProjection.m);
    glUniformMatrix4fv(program.Uniform("_View"), 1, GL_FALSE, pass.view.m);
    glUniform3f(program.Uniform("_CameraPosition"), pass.cameraPosition.x, pass.cameraPosition.y,
                pass.cameraPosition.z);
    const float t = Time::time();
    // Ready-made speeds for animation: at t = 10 this is 0.5, 10, 20, 30.
    glUniform4f(program.Uniform("_Time"), t / 20, t, t * 2, t * 3);
    // The last two hold one plus the size of a pixel: 800 by 500 gives 1.00125 and 1.002.
    glUniform4f(program.Uniform("_ScreenParams"), static_cast<float>(pass.width), static_cast<float>(pass.height),
                1.0f + 1.0f / static_cast<float>(pass.width), 1.0f + 1.0f / static_cast<float>(pass.height));
    glUniform1i(program.Uniform("_Bones"), render::kBoneUnit);
    glUniform1i(program.Uniform("_BakedBones"), render::kBakedUnit);
    glUniform1i(program.Uniform("_ShadowMap"), render::kShadowUnit);
    // Casters need just the matrices, time and texture units set above; ambient light, fog and the
    // shadow matrix concern shaded pixels.
    if (shadowPass) return;
    const RenderSettings defaults;
    const RenderSettings& s = pass.settings ? *pass.settings : defaults;
    const float ambient = s.ambientIntensity;
    glUniform4f(program.Uniform("_AmbientLight"), s.ambientLight.r * ambient, s.ambientLight.g * ambient,
                s.ambientLight.b * ambient, 1);
    const bool additive = program.description && program.description->blend == BlendMode::Additive;
    // Codes for the shader: 0 no fog, 1 linear, 2 exponential, 3 exponential squared.
    const int fogMode = !s.fog ? 0 : s.fogMode == FogMode::Linear ? 1 : s.fogMode == FogMode::Exponential ? 2 : 3;
    glUniform1i(program.Uniform("_FogMode"), fogMode);
    // An additive draw adds its colour to a picture that is already fogged, so it must fade to
    // black; fading to the fog colour would add the fog a second time.
    const Color fog = additive ? Color::black() : s.fogColor;
    glUniform4f(program.Uniform("_FogColor"), fog.r, fog.g, fog.b, 1);
    glUniform4f(program.Uniform("_FogParams"), s.fogDensity, s.fogStartDistance, s.fogEndDistance, 0);
    glUniformMatrix4fv(program.Uniform("_ShadowMatrix"), 1, GL_FALSE, pass.shadowMatrix.m);
}

// Sends the lights whose culling mask includes the layer, and skips the upload when the program
// already has that same set. PassUniforms must run first in a pass, since it clears the remembered
// key.
void RenderSystem::Impl::LightUniforms(ShaderProgram& program, int layer, bool receiveShadows) {
    // Bit i stands for light i of the pass and bit 63 for receiving shadows: lights 0 and 2 with
    // shadows give 0x8000000000000005. RenderCamera keeps at most 32 lights, so the two never
    // meet.
    std::uint64_t key = receiveShadows ? 1ull << 63 : 0;
    for (std::size_t i = 0; i < pass.lights.size(); ++i)
        if (pass.lights[i]->cullingMask & (1 << layer)) key |= 1ull << i;
    auto found = programLights.find(program.id);
    if (found != programLights.end() && found->second == key) return;
    programLights[program.id] = key;
    float positions[render::kMaxLights * 4] = {}, colors[render::kMaxLights * 4] = {}, spots[render::kMaxLights * 4] = {},
          ranges[render::kMaxLights * 4] = {};
    int count = 0;
    // Lights are taken in the order RenderCamera ranked them, so when more match than the shader
    // has room for, the lowest ranked are left out.
    for (std::size_t i = 0; i < pass.lights.size() && count < render::kMaxLights; ++i) {
        if (!(key & (1ull << i))) continue;
        const Light& light = *pass.lights[i];
        const Transform& t = light.transform();
        float* p = positions + count * 4;
        float* c = colors + count * 4;
        float* s = spots + count * 4;
        float* r = ranges + count * 4;
        if (light.type == LightType::Directional) {
            const Vector3 towards = -t.forward();
            // The fourth number tells the kinds apart: 0 marks a direction towards the light, 1 a
            // position in the world.
            p[0] = towards.x, p[1] = towards.y, p[2] = towards.z, p[3] = 0;
        } else {
            const Vector3 at = t.position();
            p[0] = at.x, p[1] = at.y, p[2] = at.z, p[3] = 1;
        }
        c[0] = light.color.r * light.intensity, c[1] = light.color.g * light.intensity;
        c[2] = light.color.b * light.intensity, c[3] = 1;
        if (light.type == LightType::Spot) {
            const Vector3 forward = t.forward();
            s[0] = forward.x, s[1] = forward.y, s[2] = forward.z;
            // The cosine of half the cone angle: 60 degrees gives cos 30 = 0.866. The clamp keeps
            // the half angle between 0.5 and 89.5 degrees, so the cosine stays above zero.
            s[3] = std::cos(std::clamp(light.spotAngle, 1.0f, 179.0f) * 0.5f * Mathf::Deg2Rad);
        } else {
            // No cosine is below -1, so -2 can't be taken for a real cone.
            s[3] = -2;
        }
        r[0] = light.range;
        // Marks the one light the shadow map belongs to, so that the others are not darkened by
        // its shadows.
        r[1] = pass.shadows && static_cast<int>(i) == pass.shadowLight && receiveShadows ? 1.0f : 0.0f;
        ++count;
    }
    glUniform1i(program.Uniform("_LightCount"), count);
    glUniform4fv(program.Uniform("_LightPosition[0]"), render::kMaxLights, positions);
    glUniform4fv(program.Uniform("_LightColor[0]"), render::kMaxLights, colors);
    glUniform4fv(program.Uniform("_LightSpot[0]"), render::kMaxLights, spots);
    glUniform4fv(program.Uniform("_LightRange[0]"), render::kMaxLights, ranges);
    glUniform4f(program.Uniform("_ShadowParams"), pass.shadowStrength, receiveShadows && pass.shadows ? 1.0f : 0.0f,
                pass.shadowTexel, pass.softShadows ? 1.0f : 0.0f);
}

// Sends each property the shader describes, from the material where it has a value and from the
// shader's default where not. The program must be in use; a non-zero mainTexture replaces the
// material's _MainTex.
void RenderSystem::Impl::ApplyMaterial(ShaderProgram& program, const Material* material, GLuint mainTexture) {
    if (!program.description) return;
    const auto& properties = program.description->properties;
    std::pair<int, GLuint> bindings[32];
    std::size_t bound = 0;
    for (std::size_t i = 0; i < properties.size(); ++i) {
        const ShaderProperty& property = properties[i];
        const GLint location = program.propertyLocations[i];
        switch (property.type) {
            case ShaderPropertyType::Float: {
                // GL gives location -1 to a uniform the linked program does not use, so there is
                // nothing to set; for a texture this also saves looking it up.
                if (location < 0) break;
                float value = property.floatValue;
                if (material)
                    if (auto found = material->floats().find(property.name); found != material->floats().end())
                        value = found->second;
                glUniform1f(location, value);
                break;
            }
            case ShaderPropertyType::Color: {
                if (location < 0) break;
                Color value = property.colorValue;
                if (material)
                    if (auto found = material->colors().find(property.name); found != material->colors().end())
                        value = found->second;
                glUniform4f(location, value.r, value.g, value.b, value.a);
                break;
            }
            case ShaderPropertyType::Texture: {
                if (location < 0) break;
                GLuint texture = 0;
                if (mainTexture && property.name == "_MainTex") {
                    texture = mainTexture;
                } else {
                    // An empty name in the material counts as unset and leaves the shader's
                    // default name in place.
                    const std::string* name = &property.textureValue;
                    if (material)
                        if (auto found = material->textures().find(property.name);
                            found != material->textures().end() && !found->second.empty())
                            name = &found->second;
                    texture = gpu.Texture(*name, property.name == "_BumpMap" ? kBumpTexture : kWhiteTexture);
                }
                // Bound after the loop: making a texture binds it to whatever unit is active.
                if (bound < std::size(bindings)) bindings[bound++] = {program.textureUnits[i], texture};
                break;
            }
        }
    }
    for (std::size_t b = 0; b < bound; ++b) {
        const auto [unit, texture] = bindings[b];
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    // Unit 0 is left active, as elsewhere in the renderer, so that later code can bind there
    // without choosing a unit.
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace engine
