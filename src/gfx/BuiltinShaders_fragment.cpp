/*
 * Holds the fragment texts of scene ids 0 to 26 and the common block that every fragment text
 * gets. Each kSceneFragments entry pairs up to two blocks with a text defining qorv_main. That
 * function gets a PS_INPUT built from the vertex program's outputs and returns the colour. The
 * table is indexed by id, so its order must follow BuiltinShaderId. kDeckFragment serves ids 0 and
 * 6, and kColorFragment serves ids 5 and 26.
 */
#include "gfx/BuiltinShaders_texts.h"

namespace builtin_glsl {

// Precedes every fragment text, so any block may call these helpers. periodic is 0 at multiples of
// period and 1 halfway between: period 4 and a 2 give (1 - cos PI) / 2 = 1. The luminance weights
// sum to 1. overlay with base 0.25 and blend 0.5 gives 2 x 0.25 x 0.5 = 0.25.
extern const char* const kCommonBlock = R"(
const float PI = 3.1415926535897932384626433832795;
const float TWOPI = 6.283185307179586476925286766559;
vec2 frag_coord()
{
    return gl_FragCoord.xy;
}
float periodic( float a, float period )
{
    return ( 1.0 - cos( TWOPI * a / period ) ) / 2.0;
}
float luminance( vec4 rgba )
{
    return dot( vec3( 0.2126, 0.7152, 0.0722 ), rgba.rgb );
}
// A base of exactly 0.5 takes the screen form.
vec3 overlay( vec3 base, vec3 blend )
{
    vec3 multiply = 2.0 * base * blend;
    vec3 screen = 1.0 - 2.0 * ( 1.0 - base ) * ( 1.0 - blend );
    return mix( multiply, screen, step( 0.5, base ) );
}
)";

namespace {

// q tiles the sight textures 32 times over the shadow map and scrolls them by time / 10, and cover
// swaps in the cover patterns. Only a seen point that is partly or fully visible and not black
// gets a pattern, full taking precedence over partial, scaled by its alpha. Alpha itself is kept.
constexpr const char* kLineOfSightBlock = R"(
uniform sampler2D sshadow;
uniform sampler2D slosFull;
uniform sampler2D slosPartial;
uniform sampler2D slosFullCover;
uniform sampler2D slosPartialCover;
uniform float time;
// The shadow map's channels flag a point as seen (r), partly seen (g), fully
// seen (b) and under cover (a) when at most 0.1. Unseen points turn to the
// tinted grey; seen ones get the moving sight pattern added.
vec4 line_of_sight( vec4 base, vec2 suv, vec3 tint )
{
    vec4 cshadow = texture2D( sshadow, suv );
    vec2 q = fract( suv * 32.0 + time / 10.0 );
    vec4 fullOpen = texture2D( slosFull, q );
    vec4 partialOpen = texture2D( slosPartial, q );
    vec4 fullCover = texture2D( slosFullCover, q );
    vec4 partialCover = texture2D( slosPartialCover, q );
    bool A = cshadow.r <= 0.1;
    bool P = cshadow.g <= 0.1;
    bool D = cshadow.b <= 0.1;
    bool C = cshadow.a <= 0.1;
    vec4 full = C ? fullCover : fullOpen;
    vec4 partial = C ? partialCover : partialOpen;
    vec4 o = base;
    if ( !A )
        o.rgb = luminance( base ) * tint;
    else if ( ( P || D ) && any( greaterThan( base.rgb, vec3( 0.0 ) ) ) )
        o.rgb += ( D ? full.rgb : partial.rgb ) * o.a;
    return o;
}
)";

// Products with zero or lower alpha are discarded, so they write nothing.
constexpr const char* kDeckFragment = R"(
uniform sampler2D sampler0;
vec4 qorv_main( PS_INPUT i )
{
    vec4 c = texture2D( sampler0, i.uv ) * i.color;
    if ( c.a <= 0.0 )
        discard;
    return c;
}
)";

// The deck program without the vertex colour.
constexpr const char* kTexOnlyFragment = R"(
uniform sampler2D sampler0;
vec4 qorv_main( PS_INPUT i )
{
    vec4 c = texture2D( sampler0, i.uv );
    if ( c.a <= 0.0 )
        discard;
    return c;
}
)";

// Each plane is read from red at the same uv, and the offsets shift luma and chroma before the
// weight rows apply. The output is unclamped and its alpha is always 1.
constexpr const char* kYuvFragment = R"(
uniform sampler2D samplerY;
uniform sampler2D samplerU;
uniform sampler2D samplerV;
vec4 qorv_main( PS_INPUT i )
{
    vec3 yuv = vec3( texture2D( samplerY, i.uv ).r, texture2D( samplerU, i.uv ).r, texture2D( samplerV, i.uv ).r );
    yuv += vec3( -0.0625, -0.5, -0.5 );
    float r = dot( yuv, vec3( 1.164, 0.000, 1.596 ) );
    float g = dot( yuv, vec3( 1.164, -0.391, -0.813 ) );
    float b = dot( yuv, vec3( 1.164, 2.018, 0.000 ) );
    return vec4( r, g, b, 1.0 );
}
)";

// The texture gives only coverage through its alpha; all colour comes from the vertex.
constexpr const char* kFontFragment = R"(
uniform sampler2D sampler0;
vec4 qorv_main( PS_INPUT i )
{
    return vec4( i.color.rgb, i.color.a * texture2D( sampler0, i.uv ).a );
}
)";

// The edge sits at 0.4 in red, softened over fwidth, which is about a pixel. Four diagonal taps at
// 0.354 of the uv derivatives each weigh 0.5 against the centre's 1, so dividing by 3 normalises:
// all taps 1 give (1 + 4 x 0.5) / 3 = 1. Alpha scales every channel.
constexpr const char* kFontSdfFragment = R"(
uniform sampler2D sampler0;
float contour( float w, float x )
{
    return smoothstep( 0.4 - w, 0.4 + w, x );
}
float sample_contour( vec2 uv, float w )
{
    return contour( w, texture2D( sampler0, uv ).r );
}
vec4 qorv_main( PS_INPUT i )
{
    float d = texture2D( sampler0, i.uv ).r;
    float w = fwidth( d );
    float alpha = contour( w, d );
    vec2 duv = 0.354 * ( dFdx( i.uv ) + dFdy( i.uv ) );
    float sum = sample_contour( i.uv - duv, w ) + sample_contour( i.uv + duv, w ) +
                sample_contour( vec2( i.uv.x - duv.x, i.uv.y + duv.y ), w ) +
                sample_contour( vec2( i.uv.x + duv.x, i.uv.y - duv.y ), w );
    alpha = ( alpha + 0.5 * sum ) / 3.0;
    return i.color * alpha;
}
)";

constexpr const char* kColorFragment = R"(
vec4 qorv_main( PS_INPUT i )
{
    return i.color;
}
)";

constexpr const char* kWallFragment = R"(
uniform float Opacity;
uniform sampler2D sampler;
uniform sampler2D shadow;
uniform vec4 Modulate;
uniform float Luminance;
uniform int Type;
uniform vec4 Focus;
vec4 qorv_main( PS_INPUT i )
{
    vec4 w = texture2D( sampler, i.uv ) * i.colorm + i.colora;
    vec4 c;
    if ( Type == 0 ) {
        c = vec4( w.rgb, w.a * Opacity );
    } else {
        vec4 s = texture2D( shadow, i.shadowuv );
        vec3 rgb = w.rgb;
        if ( s.r != 0.0 ) {
            float l = luminance( w ) * Luminance;
            rgb = overlay( vec3( l ), Modulate.rgb );
        }
        c = vec4( rgb, w.a * Modulate.a * Opacity );
    }
    if ( c.a <= 0.0 )
        discard;
    return c;
}
)";

// The shadow-map coordinate in uvst.zw is not read here.
constexpr const char* kFloorFragment = R"(
uniform sampler2D sampler0;
vec4 qorv_main( PS_INPUT i )
{
    return texture2D( sampler0, i.uvst.xy );
}
)";

// Needs the line-of-sight block, and ELOSC tints the unseen points.
constexpr const char* kFloorShadowFragment = R"(
uniform sampler2D sfloor;
uniform vec3 ELOSC;
vec4 qorv_main( PS_INPUT i )
{
    return line_of_sight( texture2D( sfloor, i.uvst.xy ), i.uvst.zw, ELOSC );
}
)";

// a rises over [t - w, t] and b falls over [t, t + w], so c is 1 at p = t. Params (0.3, 0.2) give
// w 0.1, and then p 0.25 gives a 0.5, b 1 and c 0.5. d falls from 1 at p 0.5 to 0 at p 1.
constexpr const char* kSoundRingFragment = R"(
uniform vec4 params;
uniform vec4 color;
// A ring of radius params.x and width params.y, fading out beyond 0.5.
vec4 qorv_main( PS_INPUT i )
{
    float t = params.x;
    float w = params.y / 2.0;
    float p = length( i.uv );
    float a = smoothstep( 0.0, 1.0, ( p - t + w ) / w );
    float b = 1.0 - smoothstep( 0.0, 1.0, ( p - t ) / w );
    float c = a + b - 1.0;
    float d = 1.0 - smoothstep( 0.0, 1.0, ( p - 0.5 ) / 0.5 );
    return d * c * color * color.a;
}
)";

// Alpha also scales with v, starting from 0 at v 0.
constexpr const char* kScanFragment = R"(
uniform vec4 color;
vec4 qorv_main( PS_INPUT i )
{
    return color * i.uv.y;
}
)";

constexpr const char* kDesaturationFragment = R"(
uniform sampler2D sampler0;
vec4 qorv_main( PS_INPUT i )
{
    vec4 c = texture2D( sampler0, i.uv ) * i.color;
    if ( c.a <= 0.0 )
        discard;
    return vec4( vec3( luminance( c ) ), c.a );
}
)";

// Size.x 4 snaps uv.x 0.6 to floor(2.4) / 4 = 0.5. The colour is also greyed, and nothing is
// discarded.
constexpr const char* kPixelateFragment = R"(
uniform sampler2D sampler0;
uniform vec2 Size;
vec4 qorv_main( PS_INPUT i )
{
    vec2 uv = vec2( floor( i.uv.x * Size.x ) / Size.x, floor( i.uv.y * Size.y ) / Size.y );
    vec4 c = texture2D( sampler0, uv ) * i.color;
    return vec4( vec3( luminance( c ) ), c.a );
}
)";

// Vertex rgb is added to the texel, and only the texture's alpha decides the discard.
constexpr const char* kFlatFragment = R"(
uniform sampler2D sampler0;
vec4 qorv_main( PS_INPUT i )
{
    vec4 c = texture2D( sampler0, i.uv );
    c.rgb += i.color.rgb;
    if ( c.a <= 0.0 )
        discard;
    return c;
}
)";

// Only an exact match with colorFrom in all three channels is recoloured. Other texels are scaled
// by darken, and alpha is kept in both cases.
constexpr const char* kWorldMapFragment = R"(
uniform sampler2D sampler0;
uniform vec3 colorFrom;
uniform vec3 colorTo;
uniform float darken;
uniform vec2 Size;
vec4 qorv_main( PS_INPUT i )
{
    vec4 c = texture2D( sampler0, i.uv ) * i.color;
    if ( c.rgb == colorFrom )
        return vec4( colorTo, c.a );
    return vec4( c.rgb * darken, c.a );
}
)";

// i.f blends from the vertex colour premultiplied by the combined alpha (at 0) to the modulated
// texel (at 1). Opacity scales only the blend's alpha, and either alpha at zero or below discards.
constexpr const char* kModelFragment = R"(
uniform sampler2D sampler0;
uniform float Opacity;
vec4 qorv_main( PS_INPUT i )
{
    vec4 c = i.colorm * texture2D( sampler0, i.uv ) + i.colora;
    float alpha = c.a * i.color.a;
    vec4 m = vec4( i.color.rgb * alpha, alpha );
    vec4 o = mix( m, c, i.f );
    o.a *= Opacity;
    if ( alpha <= 0.0 || o.a <= 0.0 )
        discard;
    return o;
}
)";

// suv0.xy is the shadow-map coordinate, and the tint for unseen points is fixed.
constexpr const char* kModelFloorFragment = R"(
uniform sampler2D sampler0;
uniform float Opacity;
vec4 qorv_main( PS_INPUT i )
{
    vec4 canim = texture2D( sampler0, i.uv ) * i.colorm + i.colora;
    vec4 o = line_of_sight( canim, i.suv0.xy, vec3( 60.0, 95.0, 100.0 ) / 255.0 );
    if ( o.a <= 0.01 )
        discard;
    return o;
}
)";

// Luminance times i.f is overlaid with the vertex colour.
constexpr const char* kModelFowFragment = R"(
uniform sampler2D sampler0;
uniform float Opacity;
vec4 qorv_main( PS_INPUT i )
{
    vec4 t = i.colorm * texture2D( sampler0, i.uv ) + i.colora;
    float L = luminance( t ) * i.f;
    float alpha = t.a * i.color.a * Opacity;
    if ( alpha <= 0.0 )
        discard;
    return vec4( overlay( vec3( L ), i.color.rgb ), alpha );
}
)";

// i.f fades from the modulated texel to its overlay with the vertex colour.
constexpr const char* kModelOverlayFragment = R"(
uniform sampler2D sampler0;
uniform float Opacity;
vec4 qorv_main( PS_INPUT i )
{
    vec4 t = i.colorm * texture2D( sampler0, i.uv ) + i.colora;
    float alpha = t.a * i.color.a * Opacity;
    if ( alpha <= 0.0 )
        discard;
    return vec4( mix( t.rgb, overlay( t.rgb, i.color.rgb ), i.f ), alpha );
}
)";

// Reads whichever of suv0 to suv2 has the smallest z, with ties preferring suv0, then suv1. A
// shadow red above 0.1 gives the overlaid luminance with vertex alpha and Opacity; otherwise the
// texel is kept. FocusRegion (400, 50, 150) and a pixel at x 500 give p 100 and k 0.5, halfway
// from FocusA to FocusB.
constexpr const char* kModelShadowLitFragment = R"(
uniform sampler2D sampler0;
uniform sampler2D sshadow;
uniform float Opacity;
uniform vec3 FocusRegion;
uniform vec4 FocusA;
uniform vec4 FocusB;
uniform float FocusAmount;
uniform vec4 Focus;
vec4 qorv_main( PS_INPUT i )
{
    vec3 suv = i.suv2;
    if ( i.suv1.z >= i.suv0.z && i.suv2.z >= i.suv0.z )
        suv = i.suv0;
    else if ( i.suv0.z >= i.suv1.z && i.suv2.z >= i.suv1.z )
        suv = i.suv1;
    vec4 s = texture2D( sshadow, suv.xy );
    vec4 a = texture2D( sampler0, i.uv ) * i.colorm + i.colora;
    vec4 o = a;
    if ( s.r > 0.1 ) {
        float L = luminance( a ) * i.f;
        o = vec4( overlay( vec3( L ), i.color.rgb ), a.a * i.color.a * Opacity );
    }
    float p = abs( FocusRegion.x - frag_coord().x );
    float k = smoothstep( FocusRegion.y, FocusRegion.z, p );
    return o * mix( FocusA, FocusB, k );
}
)";

// The full vertex colour multiplies the texel before greying.
constexpr const char* kModelDesaturationFragment = R"(
uniform sampler2D sampler0;
uniform float Opacity;
vec4 qorv_main( PS_INPUT i )
{
    vec4 c = ( i.colorm * texture2D( sampler0, i.uv ) + i.colora ) * i.color;
    float alpha = c.a * Opacity;
    if ( alpha <= 0.0 )
        discard;
    return vec4( vec3( luminance( c ) ), alpha );
}
)";

// Draws the vertex colour premultiplied and shaped by the texel's alpha; the texel's rgb is not
// read.
constexpr const char* kModelHiliteFragment = R"(
uniform sampler2D sampler0;
vec4 qorv_main( PS_INPUT i )
{
    vec4 t = i.colorm * texture2D( sampler0, i.uv ) + i.colora;
    float alpha = t.a * i.color.a;
    if ( alpha <= 0.0 )
        discard;
    return vec4( i.color.rgb * alpha, alpha );
}
)";

// Coverage of the quadratic curve u^2 - v = 0 through fillInfo.zw, then an
// optional linear or radial gradient from s_fill, then the filters.
constexpr const char* kVectorFragment = R"(
uniform sampler2D s_fill;
vec4 qorv_main( PS_INPUT i )
{
    vec2 p = i.fillInfo.zw;
    vec2 px = dFdx( p );
    vec2 py = dFdy( p );
    float fx = 2.0 * p.x * px.x - px.y;
    float fy = 2.0 * p.x * py.x - py.y;
    float sd = ( p.x * p.x - p.y ) / sqrt( fx * fx + fy * fy );
    float alpha = 0.5 - sign( i.fillType.w ) * sd;
    if ( alpha <= 0.0 )
        discard;
    alpha = clamp( alpha, 0.0, 1.0 );
    float omega = 0.0;
    if ( i.fillType.x == 2.0 ) {
        vec2 P = i.fillInfo.xy;
        vec2 C = vec2( 0.0 );
        vec2 F = vec2( i.fillType.z, 0.0 );
        float r = 1.0;
        vec2 A = F - C;
        vec2 B = P - F;
        float a = dot( A, A ) - r * r;
        float b = 2.0 * dot( A, B );
        float c = dot( B, B );
        omega = ( -b - sqrt( b * b - 4.0 * a * c ) ) / ( 2.0 * a );
    }
    if ( i.fillType.y == 1.0 )
        omega = fract( omega );
    else if ( i.fillType.y == 2.0 )
        omega = abs( 2.0 * fract( omega / 2.0 - 0.5 ) - 1.0 );
    vec4 fill = texture2D( s_fill, vec2( omega, abs( i.fillType.w ) ) );
    vec4 o = alpha * i.color;
    if ( i.fillType.x != 0.0 )
        o *= fill;
    float L = luminance( o ) * i.filterType.x;
    vec3 m0 = mix( vec3( L ), o.rgb, i.filterType.y );
    vec3 m1 = mix( m0, overlay( m0, i.filterInfo.rgb ), i.filterType.z );
    vec3 m2 = mix( i.filterInfo.rgb, m1, i.filterType.w );
    return vec4( m2, o.a * i.filterInfo.a );
}
)";

// The vertex colour premultiplied by its own alpha.
constexpr const char* kLightFragment = R"(
vec4 qorv_main( PS_INPUT i )
{
    return vec4( i.color.rgb * i.color.a, i.color.a );
}
)";

// Horizontal bands that open as ease goes from 0 to 1.
constexpr const char* kShutterFragment = R"(
uniform sampler2D sampler0;
uniform float ease;
uniform float shutter_distance;
vec4 qorv_main( PS_INPUT i )
{
    float y = floor( frag_coord().y );
    float L = clamp( periodic( y, shutter_distance ) - 1.0 + 2.0 * ease, 0.0, 1.0 );
    return L * texture2D( sampler0, i.uv ) * i.color;
}
)";

}  // namespace

// By id, 0 to 26.
extern const FragmentProgram kSceneFragments[kFirstPostProcessId] = {
    {{}, kDeckFragment},
    {{}, kTexOnlyFragment},
    {{}, kYuvFragment},
    {{}, kFontFragment},
    {{}, kFontSdfFragment},
    {{}, kColorFragment},
    {{}, kDeckFragment},
    {{}, kWallFragment},
    {{}, kFloorFragment},
    {{kLineOfSightBlock}, kFloorShadowFragment},
    {{}, kSoundRingFragment},
    {{}, kScanFragment},
    {{}, kDesaturationFragment},
    {{}, kPixelateFragment},
    {{}, kFlatFragment},
    {{}, kWorldMapFragment},
    {{}, kModelFragment},
    {{kLineOfSightBlock}, kModelFloorFragment},
    {{}, kModelFowFragment},
    {{}, kModelOverlayFragment},
    {{}, kModelShadowLitFragment},
    {{}, kModelDesaturationFragment},
    {{}, kModelHiliteFragment},
    {{}, kVectorFragment},
    {{}, kLightFragment},
    {{}, kShutterFragment},
    {{}, kColorFragment},
};

}  // namespace builtin_glsl
