#pragma once
// Publishes the ease types of util/EaseCurve.h to scripts; the shapes
// themselves are EaseCurveValue's.

#include "core/ScriptBinding.h"

class DIVAEaseType : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(DIVAEaseType)

    DIVAEaseType();

    void PublishScriptConstants(LuaStackView& view) override;
};
