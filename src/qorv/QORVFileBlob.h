/*
 * Declares QORVFileBlob, virtually derived from DIVALuaObject, as a DIVA_FACTORY_CLASS with only a
 * constructor.
 */
#pragma once

#include "divacore/ScriptClassHolder.h"

class QORVFileBlob : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVFileBlob)

    QORVFileBlob();
};
