// The fragment texts of the post-process programs. They read the image on
// unit 0 at uv, drawn by a full-screen strip whose positions are clip space.

#include "gfx/BuiltinShaders_texts.h"

namespace builtin_glsl {

namespace {

// Red gets a half-texel offset and is clamped to 31. Blue picks the slice by floor and is scaled
// just under 32, so blue 1 stays in slice 31. Green indexes the 32 rows. For example, c (0.5, 0.5,
// 1) gives uv ((16 + 31 x 32) / 1024, 16 / 32) = (1008 / 1024, 0.5). cc_lerp blends the two cubes,
// and alpha is forced to 1.
constexpr const char* kColorCubeBlock = R"(
uniform sampler2D samplerCC1;
uniform sampler2D samplerCC2;
uniform float cc_lerp;
// A cube is 32 slices of 32 x 32 side by side in a 1024 x 32 texture, blue
// picking the slice.
vec4 color_cube( vec3 c )
{
    vec3 s = vec3( c.r * 31.0, c.g * 32.0, c.b * ( 32.0 - 1.0 / 1024.0 ) );
    vec2 uv = vec2( ( min( s.r + 0.5, 31.0 ) + floor( s.b ) * 32.0 ) / 1024.0, min( s.g, 31.0 ) / 32.0 );
    return vec4( mix( texture2D( samplerCC1, uv ), texture2D( samplerCC2, uv ), cc_lerp ).rgb, 1.0 );
}
)";

// vp.zw is stepped as one pixel in uv, so origin is the cell's corner and the loops average its
// 128 pixels. The glyph index is floor((1 - brightness) x 256), and each glyph is 8 / 2048 = 1 /
// 256 wide, so brightness 0.5 picks glyph 128 at x offset 0.5. The glyph pixel follows the screen
// pixel through frag_coord.
constexpr const char* kAsciiBlock = R"(
// The mean colour of the 8 x 16 cell under uv times the glyph of its
// brightness, from a 2048 x 16 font of 256 glyphs, glyph 0 the brightest.
vec4 ascii( sampler2D source, sampler2D font, vec4 vp, vec2 uv )
{
    vec2 cell = vec2( 8.0, 16.0 );
    vec2 origin = uv - mod( uv, cell * vp.zw );
    vec4 sum = vec4( 0.0 );
    for ( int y = 0; y < 16; ++y )
        for ( int x = 0; x < 8; ++x )
            sum += texture2D( source, origin + vec2( float( x ), float( y ) ) * vp.zw );
    vec4 average = sum / 128.0;
    float brightness = ( average.r + average.g + average.b ) * 0.33333;
    vec2 pos = mod( frag_coord(), cell ) / vec2( 2048.0, 16.0 );
    pos.x += floor( ( 1.0 - brightness ) * 256.0 ) / 256.0;
    return average * vec4( texture2D( font, pos ).rgb, 1.0 );
}
)";

// Colours are row vectors multiplied from the left. a is p with the deficiency simulated; the lost
// part p - a goes through correction and is added back, then clamped to 0 to 1.
constexpr const char* kDaltonizeBlock = R"(
uniform mat4 simulation;
uniform mat4 correction;
// Simulates a colour deficiency in LMS space and adds the lost difference back
// through the correction matrix. Identity matrices leave p as it is.
vec4 daltonize( vec4 p )
{
    mat4 toLMS = mat4( 17.8824000, 43.516100, 4.11935, 0.0,
                       3.4556500, 27.155400, 3.86714, 0.0,
                       0.0299566, 0.184309, 1.46709, 0.0,
                       0.0, 0.0, 0.0, 1.0 );
    mat4 toRGB = mat4( 0.080944447900, -0.13050440900, 0.116721066, 0.0,
                       -0.010248533500, 0.05401932660, -0.113614708, 0.0,
                       -0.000365296938, -0.00412161469, 0.693511405, 0.0,
                       0.0, 0.0, 0.0, 1.0 );
    vec4 a = ( ( p * toLMS ) * simulation ) * toRGB;
    vec4 e = ( p - a ) * correction;
    return clamp( p + e, 0.0, 1.0 );
}
)";

constexpr const char* kFuzzBlock = R"(
// Classic 3D gradient noise: lattice hashing by (34 x^2 + x) mod 289,
// gradients on an octahedron, quintic fade; about -1 to 1.
vec4 mod289( vec4 x )
{
    return x - floor( x * ( 1.0 / 289.0 ) ) * 289.0;
}
vec3 mod289( vec3 x )
{
    return x - floor( x * ( 1.0 / 289.0 ) ) * 289.0;
}
vec4 permute( vec4 x )
{
    return mod289( ( x * 34.0 + 1.0 ) * x );
}
vec4 taylor_inv_sqrt( vec4 r )
{
    return 1.79284291400159 - 0.85373472095314 * r;
}
vec3 fade( vec3 t )
{
    return t * t * t * ( t * ( t * 6.0 - 15.0 ) + 10.0 );
}
// Gradients of four corners from their hashes, normalised.
void lattice_gradients( vec4 hash, out vec3 g0, out vec3 g1, out vec3 g2, out vec3 g3 )
{
    vec4 gx = hash * ( 1.0 / 7.0 );
    vec4 gy = fract( floor( gx ) * ( 1.0 / 7.0 ) ) - 0.5;
    gx = fract( gx );
    vec4 gz = vec4( 0.5 ) - abs( gx ) - abs( gy );
    vec4 sz = step( gz, vec4( 0.0 ) );
    gx -= sz * ( step( 0.0, gx ) - 0.5 );
    gy -= sz * ( step( 0.0, gy ) - 0.5 );
    g0 = vec3( gx.x, gy.x, gz.x );
    g1 = vec3( gx.y, gy.y, gz.y );
    g2 = vec3( gx.z, gy.z, gz.z );
    g3 = vec3( gx.w, gy.w, gz.w );
    vec4 norm = taylor_inv_sqrt( vec4( dot( g0, g0 ), dot( g1, g1 ), dot( g2, g2 ), dot( g3, g3 ) ) );
    g0 *= norm.x;
    g1 *= norm.y;
    g2 *= norm.z;
    g3 *= norm.w;
}
float cnoise( vec3 P )
{
    vec3 Pi0 = mod289( floor( P ) );
    vec3 Pi1 = mod289( floor( P ) + vec3( 1.0 ) );
    vec3 Pf0 = fract( P );
    vec3 Pf1 = Pf0 - vec3( 1.0 );
    vec4 ix = vec4( Pi0.x, Pi1.x, Pi0.x, Pi1.x );
    vec4 iy = vec4( Pi0.yy, Pi1.yy );
    vec4 ixy = permute( permute( ix ) + iy );
    vec3 g000, g100, g010, g110, g001, g101, g011, g111;
    lattice_gradients( permute( ixy + Pi0.zzzz ), g000, g100, g010, g110 );
    lattice_gradients( permute( ixy + Pi1.zzzz ), g001, g101, g011, g111 );
    float n000 = dot( g000, Pf0 );
    float n100 = dot( g100, vec3( Pf1.x, Pf0.yz ) );
    float n010 = dot( g010, vec3( Pf0.x, Pf1.y, Pf0.z ) );
    float n110 = dot( g110, vec3( Pf1.xy, Pf0.z ) );
    float n001 = dot( g001, vec3( Pf0.xy, Pf1.z ) );
    float n101 = dot( g101, vec3( Pf1.x, Pf0.y, Pf1.z ) );
    float n011 = dot( g011, vec3( Pf0.x, Pf1.yz ) );
    float n111 = dot( g111, Pf1 );
    vec3 f = fade( Pf0 );
    vec4 nz = mix( vec4( n000, n100, n010, n110 ), vec4( n001, n101, n011, n111 ), f.z );
    vec2 nyz = mix( nz.xy, nz.zw, f.y );
    return 2.2 * mix( nyz.x, nyz.y, f.x );
}
uniform sampler2D sampler0;
uniform float ease;
uniform float time;
// The source shifted sideways by noise, in the direction s (+1 or -1) that
// the caller picks per band of rows, under moving scan lines.
vec4 fuzz( vec2 uv, float s )
{
    float n = cnoise( vec3( uv.x * 100.0, uv.y * 1.0, time * 10.0 ) ) / 2.0 + 0.5;
    float y = frag_coord().y + time * 10.0;
    float wave = sin( ( y - 0.5 ) * PI / 4.0 );
    float scan = wave * wave * 0.25 + 0.75;
    return scan * texture2D( sampler0, uv + vec2( 0.008, 0.0 ) * n * s );
}
// The source mixed by ease with its fuzzed copy; transparent points are discarded.
vec4 fuzz_mix( vec2 uv, float s )
{
    vec4 p = texture2D( sampler0, uv );
    if ( p.a <= 0.0 )
        discard;
    return mix( p, fuzz( uv, s ), ease );
}
)";

// Taps sit from -3.5 to 3.5 texels, so x runs from -1 to 1. k 0 gives exp(-0.5) / sqrt(2 PI),
// about 0.242, and k 3 gives about 0.395. Dividing by the total cancels the constant factor.
constexpr const char* kGaussianBlock = R"(
// Tap k of 8 weighs the standard normal density at ( k - 3.5 ) / 3.5.
float gauss_weight( float k )
{
    float x = ( k - 3.5 ) / 3.5;
    return exp( -x * x / 2.0 ) / sqrt( TWOPI );
}
// Eight taps one texel apart centred on uv, normalised to weight 1.
vec4 gauss_line( sampler2D source, vec2 uv, vec2 texel )
{
    vec4 sum = vec4( 0.0 );
    float total = 0.0;
    for ( int k = 0; k < 8; ++k ) {
        float w = gauss_weight( float( k ) );
        sum += w * texture2D( source, uv + texel * ( float( k ) - 3.5 ) );
        total += w;
    }
    return sum / total;
}
)";

// viewport.xy divided by Size gives the cell count: 1280 x 720 with Size 8 gives 160 x 90 cells,
// each sampling its lower-left corner.
constexpr const char* kPostPixelateFragment = R"(
uniform sampler2D sampler0;
uniform vec4 viewport;
uniform vec2 Size;
vec4 qorv_main( PS_INPUT i )
{
    vec2 cells = viewport.xy / Size;
    return texture2D( sampler0, floor( i.uv * cells ) / cells );
}
)";

// Copies the source unchanged.
constexpr const char* kPostPassThroughFragment = R"(
uniform sampler2D sampler0;
vec4 qorv_main( PS_INPUT i )
{
    return texture2D( sampler0, i.uv );
}
)";

// ease also scales alpha, fading to transparent black at 0.
constexpr const char* kPostPassThroughEaseFragment = R"(
uniform sampler2D sampler0;
uniform float ease;
vec4 qorv_main( PS_INPUT i )
{
    return ease * texture2D( sampler0, i.uv );
}
)";

// Grades the source through the colour-cube block.
constexpr const char* kPostColorCubeFragment = R"(
uniform sampler2D samplerDiffuse;
vec4 qorv_main( PS_INPUT i )
{
    return color_cube( texture2D( samplerDiffuse, i.uv ).rgb );
}
)";

// Overlays the source with the second texture before grading.
constexpr const char* kPostColorCubeOverlayFragment = R"(
uniform sampler2D samplerDiffuse;
uniform sampler2D samplerOverlay;
vec4 qorv_main( PS_INPUT i )
{
    return color_cube( overlay( texture2D( samplerDiffuse, i.uv ).rgb, texture2D( samplerOverlay, i.uv ).rgb ) );
}
)";

// ease 0 keeps the source and 1 gives the full ASCII rendering; sampler1 is the font.
constexpr const char* kPostAsciiFragment = R"(
uniform sampler2D sampler0;
uniform sampler2D sampler1;
uniform vec4 viewport;
uniform float ease;
vec4 qorv_main( PS_INPUT i )
{
    return mix( texture2D( sampler0, i.uv ), ascii( sampler0, sampler1, viewport, i.uv ), ease );
}
)";

// Transparent pixels are discarded before correction.
constexpr const char* kPostDaltonizeFragment = R"(
uniform sampler2D sampler0;
vec4 qorv_main( PS_INPUT i )
{
    vec4 p = texture2D( sampler0, i.uv );
    if ( p.a <= 0.0 )
        discard;
    return daltonize( p );
}
)";

// desat_ease 0 keeps the source and 1 fully greys it; alpha is kept.
constexpr const char* kPostDesaturationFragment = R"(
uniform sampler2D sampler0;
uniform float desat_ease;
vec4 qorv_main( PS_INPUT i )
{
    vec4 t0 = texture2D( sampler0, i.uv );
    return mix( t0, vec4( vec3( luminance( t0 ) ), t0.a ), desat_ease );
}
)";

// Shifted in bands 2 pixels high.
constexpr const char* kPostFuzzFragment = R"(
vec4 qorv_main( PS_INPUT i )
{
    vec2 s = mod( floor( ( frag_coord() - 0.5 ) / 2.0 ), 2.0 ) * 2.0 - 1.0;
    return fuzz_mix( i.uv, s.y );
}
)";

// Shifted alternately every pixel row.
constexpr const char* kPostDaltonizeFuzzFragment = R"(
vec4 qorv_main( PS_INPUT i )
{
    vec2 s = mod( frag_coord() - 0.5, 2.0 ) * 2.0 - 1.0;
    return daltonize( fuzz_mix( i.uv, s.y ) );
}
)";

// Correction applies after the ASCII mix, so it reaches the glyphs as well.
constexpr const char* kPostDaltonizeAsciiFragment = R"(
uniform sampler2D sampler0;
uniform sampler2D sampler1;
uniform vec4 viewport;
uniform float ease;
vec4 qorv_main( PS_INPUT i )
{
    return daltonize( mix( texture2D( sampler0, i.uv ), ascii( sampler0, sampler1, viewport, i.uv ), ease ) );
}
)";

// The alpha of both inputs is dropped, so the result is opaque.
constexpr const char* kPostOverlayFragment = R"(
uniform sampler2D sampler0;
uniform sampler2D sampler1;
vec4 qorv_main( PS_INPUT i )
{
    return vec4( overlay( texture2D( sampler0, i.uv ).rgb, texture2D( sampler1, i.uv ).rgb ), 1.0 );
}
)";

// Reads the lower-left corner of the destination pixel.
constexpr const char* kPostDownsampleFragment = R"(
uniform sampler2D sampler0;
uniform vec4 viewport;
vec4 qorv_main( PS_INPUT i )
{
    return texture2D( sampler0, floor( i.uv * viewport.xy ) * viewport.zw );
}
)";

// The separable pair halves the brightness; the two-dimensional blur keeps it.
constexpr const char* kPostGaussianVerticalFragment = R"(
uniform sampler2D sampler0;
uniform vec4 viewport;
vec4 qorv_main( PS_INPUT i )
{
    return gauss_line( sampler0, i.uv, vec2( 0.0, 1.0 / viewport.y ) ) * 0.5;
}
)";

// Steps one texel along x by 1 / viewport.x and halves the normalised result, like the vertical
// pass.
constexpr const char* kPostGaussianHorizontalFragment = R"(
uniform sampler2D sampler0;
uniform vec4 viewport;
vec4 qorv_main( PS_INPUT i )
{
    return gauss_line( sampler0, i.uv, vec2( 1.0 / viewport.x, 0.0 ) ) * 0.5;
}
)";

// The 64 weights are products of the one-dimensional ones, normalised by their total, with no
// halving. Offsets are divided by viewport.xy, so it is read as the source size in pixels.
constexpr const char* kPostGaussianDualFragment = R"(
uniform sampler2D sampler0;
uniform vec4 viewport;
vec4 qorv_main( PS_INPUT i )
{
    vec4 sum = vec4( 0.0 );
    float total = 0.0;
    for ( int j = 0; j < 8; ++j ) {
        for ( int k = 0; k < 8; ++k ) {
            float w = gauss_weight( float( k ) ) * gauss_weight( float( j ) );
            sum += w * texture2D( sampler0, i.uv + ( vec2( float( k ), float( j ) ) - 3.5 ) / viewport.xy );
            total += w;
        }
    }
    return sum * 1.0 / total;
}
)";

// Adds the second texture scaled by bloom_ease, alpha included, with no clamping.
constexpr const char* kPostBloomMergeFragment = R"(
uniform sampler2D sampler0;
uniform sampler2D sampler1;
uniform float bloom_ease;
uniform vec4 viewport;
vec4 qorv_main( PS_INPUT i )
{
    return texture2D( sampler0, i.uv ) + texture2D( sampler1, i.uv ) * bloom_ease;
}
)";

// Greys after the merge, so the bloom is desaturated too; desat_ease 1 gives full grey.
constexpr const char* kPostBloomMergeDesaturationFragment = R"(
uniform sampler2D sampler0;
uniform sampler2D sampler1;
uniform float bloom_ease;
uniform float desat_ease;
vec4 qorv_main( PS_INPUT i )
{
    vec4 c = texture2D( sampler0, i.uv ) + texture2D( sampler1, i.uv ) * bloom_ease;
    return mix( c, vec4( vec3( luminance( c ) ), c.a ), desat_ease );
}
)";

}  // namespace

// By id - kFirstPostProcessId, 27 to 44.
extern const FragmentProgram kPostFragments[BUILTIN_SHADER_COUNT - kFirstPostProcessId] = {
    {{}, kPostPixelateFragment},
    {{}, kPostPassThroughFragment},
    {{}, kPostPassThroughEaseFragment},
    {{kColorCubeBlock}, kPostColorCubeFragment},
    {{kColorCubeBlock}, kPostColorCubeOverlayFragment},
    {{kAsciiBlock}, kPostAsciiFragment},
    {{kDaltonizeBlock}, kPostDaltonizeFragment},
    {{}, kPostDesaturationFragment},
    {{kFuzzBlock}, kPostFuzzFragment},
    {{kDaltonizeBlock, kFuzzBlock}, kPostDaltonizeFuzzFragment},
    {{kAsciiBlock, kDaltonizeBlock}, kPostDaltonizeAsciiFragment},
    {{}, kPostOverlayFragment},
    {{}, kPostDownsampleFragment},
    {{kGaussianBlock}, kPostGaussianVerticalFragment},
    {{kGaussianBlock}, kPostGaussianHorizontalFragment},
    {{kGaussianBlock}, kPostGaussianDualFragment},
    {{}, kPostBloomMergeFragment},
    {{}, kPostBloomMergeDesaturationFragment},
};

}  // namespace builtin_glsl
