#pragma once

#include "core/ScriptClassHolder.h"

class QORVMetric : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVMetric)

    QORVMetric();
};
