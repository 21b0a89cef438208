/*
 * Constructor only: declares QORVDynamicTexture's type record with DIVALuaObject as its base.
 */
#include "qorv/QORVDynamicTexture.h"

QORVDynamicTexture::QORVDynamicTexture()
{
    DeclareTypeRecord<QORVDynamicTexture, DIVALuaObject>(this);
}
