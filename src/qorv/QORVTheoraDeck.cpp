#include "qorv/QORVTheoraDeck.h"

QORVTheoraDeck::QORVTheoraDeck()
{
    DeclareTypeRecord<QORVTheoraDeck, DIVALuaObject>(this);
}
