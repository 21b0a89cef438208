/*
 * A key-frame curve with one value per key, usable from script: it evaluates itself at a time,
 * sets keys that carry a single value, and can draw itself as a line strip of value against time
 * through the registered graphics device.
 */
#include "sim/DIVAAnimCurve.h"

#include "gfx/DIVAGfxDevice.h"

DIVAAnimCurve::DIVAAnimCurve()
{
    DeclareTypeRecord<DIVAAnimCurve, KeyframeCurve>(this);
}

void DIVAAnimCurve::DrawLineStrip(uint32_t resolution)
{
    if (!RegistryHas<DIVAGfxDevice>())
        return;
    DIVAGfxDevice* device = Registry<DIVAGfxDevice>();
    const float length = GetLength();
    // The strip has resolution segments of equal time; length 2 and resolution 4 give vertices at
    // 0, 0.5, 1 and 1.5, then the final one at 2.
    const float step = length / float(resolution);
    device->BeginPrimitives(GL_LINE_STRIP);
    auto vertex = [&](float t) {
        const uint32_t before = device->BatchBytes();
        device->EmitVertexPosition(t, ValueAtTime(t), 0.0f);
        device->EmitDrawColor();
        // A full batch refuses the rest: the strip is dropped whole at its end.
        return device->BatchBytes() != before;
    };
    bool fits = true;
    for (uint32_t i = 0; i < resolution && fits; ++i)
        fits = vertex(float(i) * step);
    // The closing vertex sits at the exact length instead of relying on i * step; it is skipped
    // once the batch is full.
    if (fits)
        vertex(length);
    device->PrimitiveEnd();
}

// Script methods ------------------------------------------------------------------

int DIVAAnimCurve::getValueAtTime(lua_State* L)
{
    LuaStackView view(L);
    DIVAAnimCurve* self = ScriptSelf<DIVAAnimCurve>(view, "UN");
    if (!self)
        return 0;
    view.PushFloat(self->ValueAtTime(view.ReadFloat(2, 0.0f)));
    return 1;
}

int DIVAAnimCurve::setKey(lua_State* L)
{
    LuaStackView view(L);
    DIVAAnimCurve* self = ScriptSelf<DIVAAnimCurve>(view, "UNN");
    if (!self)
        return 0;
    // Reads the key fields from the script arguments; only the first value is passed to SetKey.
    const ScriptKey key = ReadScriptKey(view, 1);
    self->SetKey(key.index, key.time, key.values[0], key.easeType, key.weight, L);
    return 0;
}

void DIVAAnimCurve::RegisterScriptMethods(LuaStackView& view)
{
    KeyframeCurve::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"getValueAtTime", &DIVAAnimCurve::getValueAtTime},
        {"setKey", &DIVAAnimCurve::setKey},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
