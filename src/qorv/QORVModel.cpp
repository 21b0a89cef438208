/*
 * Constructor only: declares QORVModel's type record with DIVALuaObject as its base.
 */
#include "qorv/QORVModel.h"

QORVModel::QORVModel()
{
    DeclareTypeRecord<QORVModel, DIVALuaObject>(this);
}
