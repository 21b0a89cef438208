#include "scene/DIVAViewport.h"

DIVAViewport::DIVAViewport()
{
    DeclareTypeRecord<DIVAViewport, DIVALuaObject>(this);
}
