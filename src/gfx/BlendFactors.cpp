/*
 * Sets the GL factor pair for the three blend presets, for example GL_SRC_ALPHA and GL_ONE for
 * additive blending.
 */
#include "gfx/BlendFactors.h"

void BlendFactors::SetPreset(uint32_t mode)
{
    switch (mode) {
    case BLEND_NORMAL:
        *this = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
        break;
    case BLEND_ADD:
        *this = {GL_SRC_ALPHA, GL_ONE};
        break;
    case BLEND_MULTIPLY:
        *this = {GL_DST_COLOR, GL_ZERO};
        break;
    default:
        break;
    }
}
