#include "gfx/DIVAMesh.h"

DIVAMesh::DIVAMesh()
{
    DeclareTypeRecord<DIVAMesh, DIVALuaObject>(this);
}
