/*
 * Constructor only: declares QORVMetric's type record with DIVALuaObject as its base.
 */
#include "qorv/QORVMetric.h"

QORVMetric::QORVMetric()
{
    DeclareTypeRecord<QORVMetric, DIVALuaObject>(this);
}
