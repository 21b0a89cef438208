/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAMesh.h"

DIVAMesh::DIVAMesh()
{
    DeclareTypeRecord<DIVAMesh, DIVALuaObject>(this);
}
