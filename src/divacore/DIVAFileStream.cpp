#include "divacore/DIVAFileStream.h"

DIVAFileStream::DIVAFileStream()
{
    DeclareTypeRecord<DIVAFileStream, DIVALuaObject>(this);
}
