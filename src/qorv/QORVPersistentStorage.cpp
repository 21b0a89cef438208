#include "qorv/QORVPersistentStorage.h"

QORVPersistentStorage::QORVPersistentStorage()
{
    DeclareTypeRecord<QORVPersistentStorage, DIVALuaObject>(this);
}
