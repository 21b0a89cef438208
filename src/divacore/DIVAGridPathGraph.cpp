/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAGridPathGraph.h"

DIVAGridPathGraph::DIVAGridPathGraph()
{
    DeclareTypeRecord<DIVAGridPathGraph, DIVALuaObject>(this);
}
