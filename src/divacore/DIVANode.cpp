/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVANode.h"

DIVANode::DIVANode()
{
    DeclareTypeRecord<DIVANode, DIVALuaObject>(this);
}
