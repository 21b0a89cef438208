#include "sim/DIVANode.h"

DIVANode::DIVANode()
{
    DeclareTypeRecord<DIVANode, DIVALuaObject>(this);
}
