#include "qorv/QORVTexture.h"

QORVTexture::QORVTexture()
{
    DeclareTypeRecord<QORVTexture, DIVALuaObject>(this);
}
