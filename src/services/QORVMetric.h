/*
 * Script object class declared through DIVA_FACTORY_CLASS; it declares only a constructor.
 */
#pragma once

#include "core/ScriptBinding.h"

class QORVMetric : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVMetric)

    QORVMetric();
};
