/*
 * Constructor only: declares QORVMesh's type record with DIVALuaObject as its base.
 */
#include "qorv/QORVMesh.h"

QORVMesh::QORVMesh()
{
    DeclareTypeRecord<QORVMesh, DIVALuaObject>(this);
}
