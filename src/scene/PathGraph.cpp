/*
 * Defines only the constructor, which registers PathGraph's type record.
 */
#include "scene/PathGraph.h"

PathGraph::PathGraph()
{
    DeclareTypeRecord<PathGraph, DIVALuaObject>(this);
}
