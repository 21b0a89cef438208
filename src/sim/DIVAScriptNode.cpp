#include "sim/DIVAScriptNode.h"

DIVAScriptNode::DIVAScriptNode()
{
    DeclareTypeRecord<DIVAScriptNode, DIVALuaObject>(this);
}
