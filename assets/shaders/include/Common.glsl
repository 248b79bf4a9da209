// Put before every shader stage: the frame's camera, lights, fog and shadow uniforms the renderer sets, and the
// helpers lit and fogged shaders share. VERTEX or FRAGMENT is defined for the stage, SKINNED for skinned meshes.
uniform mat4 _ViewProjection;
uniform mat4 _View;
uniform vec3 _CameraPosition;
uniform vec4 _Time;            // seconds: t / 20, t, 2t, 3t
uniform vec4 _ScreenParams;    // target width, height, 1 + 1 / width, 1 + 1 / height

#define MAX_LIGHTS 8
uniform int _LightCount;
uniform vec4 _LightPosition[MAX_LIGHTS];  // w = 0: xyz is the direction towards the light; w = 1: its position
uniform vec4 _LightColor[MAX_LIGHTS];     // colour × intensity
uniform vec4 _LightSpot[MAX_LIGHTS];      // xyz the spot's direction, w cos(half angle); w = -2 for no cone
uniform vec4 _LightRange[MAX_LIGHTS];     // x range, y 1 when the light casts the shadow map
uniform vec4 _AmbientLight;               // colour × intensity

uniform int _FogMode;                     // 0 none, 1 linear, 2 exponential, 3 exponential squared
uniform vec4 _FogColor;
uniform vec4 _FogParams;                  // density, start, end

uniform mat4 _ShadowMatrix;               // world → shadow map texture space (xy) and depth (z)
uniform vec4 _ShadowParams;               // x strength, y 1 when this draw receives shadows, z texel size, w soft

#ifdef FRAGMENT
uniform sampler2DShadow _ShadowMap;

float ShadowAttenuation(vec3 worldPosition, vec3 normal, vec3 towardsLight) {
    if (_ShadowParams.y < 0.5) return 1.0;
    // A slope-scaled nudge along the normal keeps lit faces from shadowing themselves.
    float slope = 1.0 - max(dot(normal, towardsLight), 0.0);
    vec4 position = _ShadowMatrix * vec4(worldPosition + normal * (0.02 + 0.05 * slope), 1.0);
    vec3 coord = position.xyz / position.w;
    if (coord.x <= 0.0 || coord.x >= 1.0 || coord.y <= 0.0 || coord.y >= 1.0 || coord.z >= 1.0) return 1.0;
    float lit = 0.0;
    if (_ShadowParams.w > 0.5) {
        for (int x = -1; x <= 1; ++x)
            for (int y = -1; y <= 1; ++y)
                lit += texture(_ShadowMap, vec3(coord.xy + vec2(x, y) * _ShadowParams.z, coord.z - 0.0015));
        lit /= 9.0;
    } else {
        lit = texture(_ShadowMap, vec3(coord.xy, coord.z - 0.0015));
    }
    return mix(1.0, lit, _ShadowParams.x);
}

// Diffuse and a soft specular from every light, plus ambient.
vec3 Lighting(vec3 worldPosition, vec3 normal, vec3 albedo, float glossiness) {
    vec3 viewDirection = normalize(_CameraPosition - worldPosition);
    vec3 result = _AmbientLight.rgb * albedo;
    for (int i = 0; i < _LightCount; ++i) {
        vec3 towardsLight;
        float attenuation = 1.0;
        if (_LightPosition[i].w == 0.0) {
            towardsLight = _LightPosition[i].xyz;
        } else {
            vec3 offset = _LightPosition[i].xyz - worldPosition;
            float distance = length(offset);
            towardsLight = offset / max(distance, 1e-4);
            float fraction = distance / max(_LightRange[i].x, 1e-4);
            attenuation = clamp(1.0 - fraction * fraction, 0.0, 1.0);
            attenuation *= attenuation;
            if (_LightSpot[i].w > -1.5) {
                float cosine = dot(-towardsLight, _LightSpot[i].xyz);
                attenuation *= smoothstep(_LightSpot[i].w, mix(_LightSpot[i].w, 1.0, 0.2), cosine);
            }
        }
        float diffuse = max(dot(normal, towardsLight), 0.0);
        if (diffuse <= 0.0 || attenuation <= 0.0) continue;
        if (_LightRange[i].y > 0.5) attenuation *= ShadowAttenuation(worldPosition, normal, towardsLight);
        vec3 halfway = normalize(towardsLight + viewDirection);
        float specular = pow(max(dot(normal, halfway), 0.0), mix(8.0, 128.0, glossiness)) * glossiness * 0.5;
        result += _LightColor[i].rgb * attenuation * (albedo * diffuse + vec3(specular) * diffuse);
    }
    return result;
}

// How much of a surface this far from the camera still shows through the fog (1: no fog).
float FogVisibility(float distance) {
    if (_FogMode == 1) return clamp((_FogParams.z - distance) / max(_FogParams.z - _FogParams.y, 1e-4), 0.0, 1.0);
    if (_FogMode == 2) return clamp(exp(-_FogParams.x * distance), 0.0, 1.0);
    if (_FogMode == 3) {
        float d = _FogParams.x * distance;
        return clamp(exp(-d * d), 0.0, 1.0);
    }
    return 1.0;
}

vec3 ApplyFog(vec3 color, vec3 worldPosition) {
    return mix(_FogColor.rgb, color, FogVisibility(length(worldPosition - _CameraPosition)));
}
#endif
