/*
 * Constructor only: declares QORVFileBlob's type record with DIVALuaObject as its base.
 */
#include "qorv/QORVFileBlob.h"

QORVFileBlob::QORVFileBlob()
{
    DeclareTypeRecord<QORVFileBlob, DIVALuaObject>(this);
}
