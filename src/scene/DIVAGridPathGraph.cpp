#include "scene/DIVAGridPathGraph.h"

DIVAGridPathGraph::DIVAGridPathGraph()
{
    DeclareTypeRecord<DIVAGridPathGraph, DIVALuaObject>(this);
}
