#include "gfx/QORVMesh.h"

QORVMesh::QORVMesh()
{
    DeclareTypeRecord<QORVMesh, DIVALuaObject>(this);
}
