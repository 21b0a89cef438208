/*
 * Registers QORVTheoraDeck's type record with DIVALuaObject as its parent.
 */
#include "animation/QORVTheoraDeck.h"

QORVTheoraDeck::QORVTheoraDeck()
{
    DeclareTypeRecord<QORVTheoraDeck, DIVALuaObject>(this);
}
