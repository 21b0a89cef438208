// Shader binding, the upload of changed uniforms before a vertex, and the
// values the device hands to the current shader.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "gfx/DIVAGfxDevice.h"
#include "gfx/DIVAShader.h"
#include "gfx/DIVAShaderMgr.h"
#include "sim/DIVASim.h"

namespace {

// The time uniform counts whole steps, each 1/60 s as a float.
constexpr float kStepSeconds = 0.016666668f;
// A sum of equal steps can fall a hair short of its whole count (90 steps of
// 1/60 add up to 89.99999999999997 steps); that much still counts as whole.
constexpr double kWholeStepTolerance = 1e-6;

// Whole steps of simulation time, times 1/60, computed in floating point: a
// step of 0 gives no number of steps to convert.
float ShaderTime()
{
    if (!RegistryHas<DIVASim>())
        return 0.0f;
    DIVASim* sim = Registry<DIVASim>();
    double steps = sim->simTime / sim->step;
    if (std::isnan(steps))
        return 0.0f;  // 0 / 0: no time has passed
    double whole = std::trunc(steps + kWholeStepTolerance);
    // Past the float range, infinities included, the time is infinite.
    if (whole > double(FLT_MAX))
        return HUGE_VALF;
    if (whole < -double(FLT_MAX))
        return -HUGE_VALF;
    return float(whole) * kStepSeconds;
}

}  // namespace

void DIVAGfxDevice::UseShader(DIVAShader* shader)
{
    if (shader == currentShader || !programmable)
        return;
    DrawPendingVertices();
    currentShader = shader;
    if (!shader)
        return;
    shader->Activate();
    ShaderProgram& program = shader->program;
    program.SetMatrixUniforms(vertexMatrices[MATRIX_WORLD], vertexMatrices[MATRIX_VIEW],
                              vertexMatrices[MATRIX_PROJECTION]);
    for (uint32_t unit = 0; unit < 4; ++unit)
        shader->SetUVMatrixUniform(uvUnits[unit].unitMatrix, unit);
    program.SetLightDirection(lightDirection);
    program.SetTime(ShaderTime());
    if (RegistryHas<DIVASim>())
        shader->SetFocusUniform(Registry<DIVASim>()->focus);
    float width = float(viewWidth), height = float(viewHeight);
    const float viewport[4] = {width, height, 1.0f / width, 1.0f / height};
    program.SetUniformByKind(UNIFORM_KIND_VIEWPORT, viewport);
    shader->SetShadowTransformUniform(shadowTransform);
    uniformsDirty = true;
}

void DIVAGfxDevice::UseBuiltinShader(uint32_t id)
{
    if (programmable)
        UseShader(Registry<DIVAShaderMgr>()->GetShader(id));
}

void DIVAGfxDevice::UploadDirtyUniforms()
{
    if (!uniformsDirty)
        return;
    if (currentShader)
        currentShader->program.UploadUniforms();
    uniformsDirty = false;
}

void DIVAGfxDevice::HandUvMatrixToShader(uint32_t unit)
{
    if (currentShader && unit < 4)
        currentShader->SetUVMatrixUniform(uvUnits[unit].unitMatrix, unit);
}

void DIVAGfxDevice::SetLightDirection(const float (&direction)[3])
{
    if (std::equal(direction, direction + 3, lightDirection))
        return;
    std::copy(direction, direction + 3, lightDirection);
    if (currentShader)
        currentShader->program.SetLightDirection(lightDirection);
}

void DIVAGfxDevice::SetShadowTransform(const float (&transform)[4])
{
    if (std::equal(transform, transform + 4, shadowTransform))
        return;
    std::copy(transform, transform + 4, shadowTransform);
    if (currentShader)
        currentShader->SetShadowTransformUniform(shadowTransform);
}
