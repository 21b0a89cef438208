/*
 * Holds the vertex programs, indexed by VertexProgramId. Each pairs the fields VS_OUTPUT has after
 * position with a text defining qorv_main, which maps VS_INPUT to VS_OUTPUT. Those fields become
 * the PS_INPUT a fragment text reads, so their names must match, such as the floor texts' uvst or
 * the shadow-lit text's suv0 to suv2. Positions are row vectors multiplied by matrices, and the
 * post program uses its 2D position directly as clip space.
 */
#include "gfx/BuiltinShaders_texts.h"

namespace builtin_glsl {

namespace {

// Output lists shared by programs that pass the same fields.
constexpr Field kOutUvColor[] = {{"vec2", "uv"}, {"vec4", "color"}};
constexpr Field kOutColor[] = {{"vec4", "color"}};
constexpr Field kOutUv[] = {{"vec2", "uv"}};
// shadowuv is the world position scaled and offset by SUV into shadow-map coordinates.
constexpr Field kOutWall[] = {{"vec2", "uv"}, {"vec4", "colorm"}, {"vec4", "colora"}, {"vec2", "shadowuv"}};
// uvst packs the texture coordinate in xy and the shadow-map coordinate in zw, and both are read
// by the floor fragments.
constexpr Field kOutFloor[] = {{"vec4", "uvst"}, {"vec4", "color"}};
// f weights the model fragments' effects, such as the blend from flat vertex colour to texel.
constexpr Field kOutModel[] = {{"vec2", "uv"}, {"vec4", "color"}, {"float", "f"}, {"vec4", "colorm"}, {"vec4", "colora"}};
// suv0 to suv2 are projections along the light vector onto planes with z, y and x normals. Each z
// holds the distance moved, which the shadow-lit fragment compares to pick one.
constexpr Field kOutModelShadow[] = {{"vec2", "uv"},     {"vec4", "color"}, {"float", "f"},
                                     {"vec4", "colorm"}, {"vec4", "colora"}, {"vec3", "suv0"},
                                     {"vec3", "suv1"},   {"vec3", "suv2"}};
// Vector vertices pass their fill and filter data straight through to the fragment.
constexpr Field kOutVector[] = {{"vec4", "color"},      {"vec4", "fillInfo"},  {"vec4", "fillType"},
                                {"vec4", "filterType"}, {"vec4", "filterInfo"}};

}  // namespace

// Positions of the pass-through programs were transformed on the CPU when the
// device wrote them into its batch.
extern const VertexProgram kVertexPrograms[VS_COUNT] = {
    {kOutUvColor, R"(
VS_OUTPUT qorv_main( VS_INPUT i )
{
    VS_OUTPUT o;
    o.position = i.position;
    o.uv = i.uv;
    o.color = i.color;
    return o;
}
)"},
    // GLSL ES leaves the size of drawn points undefined unless it is written.
    {kOutColor, R"(
VS_OUTPUT qorv_main( VS_INPUT i )
{
    VS_OUTPUT o;
    o.position = i.position;
    o.color = i.color;
    gl_PointSize = 1.0;
    return o;
}
)"},
    {kOutUvColor, R"(
uniform mat4 transform;
uniform mat4 uvtransform;
uniform vec4 ucolor;
VS_OUTPUT qorv_main( VS_INPUT i )
{
    VS_OUTPUT o;
    o.position = i.position * transform;
    o.uv = ( vec4( i.uv, 0.0, 1.0 ) * uvtransform ).xy;
    o.color = i.color * ucolor;
    return o;
}
)"},
    {kOutWall, R"(
uniform mat4 W;
uniform mat4 VP;
uniform vec4 SUV;
uniform mat4 uvtransform;
uniform vec4 ucolor;
uniform vec3 lightDir;
VS_OUTPUT qorv_main( VS_INPUT i )
{
    VS_OUTPUT o;
    vec4 wposition = i.position * W;
    o.position = wposition * VP;
    o.uv = ( vec4( i.uv, 0.0, 1.0 ) * uvtransform ).xy;
    float NdL = dot( i.normal, lightDir );
    float lum = max( NdL, 0.5 );
    o.colorm = i.colorm * ucolor;
    o.colorm.rgb *= lum;
    o.colora = i.colora;
    o.shadowuv = wposition.xy * SUV.xy + SUV.zw;
    return o;
}
)"},
    {kOutFloor, R"(
uniform mat4 VP;
uniform vec4 SUV;
VS_OUTPUT qorv_main( VS_INPUT i )
{
    VS_OUTPUT o;
    o.position = i.position * VP;
    o.color = i.color;
    o.uvst = vec4( i.uv, i.position.xy * SUV.xy + SUV.zw );
    return o;
}
)"},
    {kOutUv, R"(
uniform mat4 WVP;
VS_OUTPUT qorv_main( VS_INPUT i )
{
    VS_OUTPUT o;
    o.position = vec4( i.position, 0.0, 1.0 ) * WVP;
    o.uv = i.uv;
    return o;
}
)"},
    {kOutUv, R"(
uniform mat4 WVP;
uniform vec4 params;
VS_OUTPUT qorv_main( VS_INPUT i )
{
    VS_OUTPUT o;
    vec3 position = mix( i.position0, i.position1, params.x );
    o.position = vec4( position, 1.0 ) * WVP;
    o.uv = i.uv;
    return o;
}
)"},
    {kOutModel, R"(
uniform mat4 VP;
VS_OUTPUT qorv_main( VS_INPUT i )
{
    VS_OUTPUT o;
    o.position = i.position * VP;
    o.uv = i.uv;
    o.color = i.color;
    o.f = i.f;
    o.colorm = i.colorm;
    o.colora = i.colora;
    return o;
}
)"},
    {kOutModelShadow, R"(
uniform mat4 VP;
uniform vec3 LV;
uniform vec3 P0;
uniform vec4 SUV;
// The point moved along the light vector onto the plane through P0 with
// normal n, in shadow-map coordinates, with the distance moved in z.
vec3 shadow_plane( vec3 p, vec3 n )
{
    float t = dot( P0 - p, n ) / dot( LV, n );
    vec3 onPlane = t * LV + p;
    return vec3( onPlane.xy * SUV.xy + SUV.zw, t );
}
VS_OUTPUT qorv_main( VS_INPUT i )
{
    VS_OUTPUT o;
    o.position = i.position * VP;
    o.uv = i.uv;
    o.color = i.color;
    o.f = i.f;
    o.colorm = i.colorm;
    o.colora = i.colora;
    o.suv0 = shadow_plane( i.position.xyz, vec3( 0.0, 0.0, 1.0 ) );
    o.suv1 = shadow_plane( i.position.xyz, vec3( 0.0, 1.0, 0.0 ) );
    o.suv2 = shadow_plane( i.position.xyz, vec3( 1.0, 0.0, 0.0 ) );
    return o;
}
)"},
    {kOutVector, R"(
uniform mat4 WVP;
VS_OUTPUT qorv_main( VS_INPUT i )
{
    VS_OUTPUT o;
    o.position = i.position;
    o.color = i.color;
    o.fillInfo = i.fillInfo;
    o.fillType = i.fillType;
    o.filterType = i.filterType;
    o.filterInfo = i.filterInfo;
    return o;
}
)"},
    {kOutColor, R"(
uniform mat4 transform;
uniform vec4 ucolor;
VS_OUTPUT qorv_main( VS_INPUT i )
{
    VS_OUTPUT o;
    o.position = i.position * transform;
    o.color = i.color * ucolor;
    return o;
}
)"},
    {kOutUv, R"(
VS_OUTPUT qorv_main( VS_INPUT i )
{
    VS_OUTPUT o;
    o.position = vec4( i.position, 0.0, 1.0 );
    o.uv = i.uv;
    return o;
}
)"},
};

}  // namespace builtin_glsl
