/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAScriptNode.h"

DIVAScriptNode::DIVAScriptNode()
{
    DeclareTypeRecord<DIVAScriptNode, DIVALuaObject>(this);
}
