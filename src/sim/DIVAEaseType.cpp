/*
 * Publishes every EaseType value to scripts as a constant named after its enumerator; the
 * constructor only declares the type record.
 */
#include "sim/DIVAEaseType.h"

#include "util/EaseCurve.h"

DIVAEaseType::DIVAEaseType()
{
    DeclareTypeRecord<DIVAEaseType, DIVALuaObject>(this);
}

void DIVAEaseType::PublishScriptConstants(LuaStackView& view)
{
    PublishConstants(view, {
        {"EASE_IN", EaseType::EASE_IN},
        {"EASE_OUT", EaseType::EASE_OUT},
        {"FLAT", EaseType::FLAT},
        {"LINEAR", EaseType::LINEAR},
        {"SHARP_EASE_IN", EaseType::SHARP_EASE_IN},
        {"SHARP_EASE_OUT", EaseType::SHARP_EASE_OUT},
        {"SHARP_SMOOTH", EaseType::SHARP_SMOOTH},
        {"SMOOTH", EaseType::SMOOTH},
        {"SOFT_EASE_IN", EaseType::SOFT_EASE_IN},
        {"SOFT_EASE_OUT", EaseType::SOFT_EASE_OUT},
        {"SOFT_SMOOTH", EaseType::SOFT_SMOOTH},
    });
}
