#include "services/QORVMetric.h"

// Constructor records the metric class's type, with DIVALuaObject as its base.
QORVMetric::QORVMetric()
{
    DeclareTypeRecord<QORVMetric, DIVALuaObject>(this);
}
