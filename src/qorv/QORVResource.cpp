/*
 * Constructor only: declares QORVResource's type record with DIVALuaObject as its base.
 */
#include "qorv/QORVResource.h"

QORVResource::QORVResource()
{
    DeclareTypeRecord<QORVResource, DIVALuaObject>(this);
}
