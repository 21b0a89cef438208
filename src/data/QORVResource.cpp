/*
 * Registers the type record on construction, keeps a loaded entry's name, stream, starting cursor
 * and package, and drops them again on destruction.
 */
#include "data/QORVResource.h"

QORVResource::QORVResource()
{
    DeclareTypeRecord<QORVResource, DIVALuaObject>(this);
}

QORVResource::~QORVResource()
{
    DestroyMembers();
}

bool QORVResource::Load(ResourceEntry entry)
{
    name_ = entry.name;
    entryStream_ = entry.stream;
    start_ = entryStream_.GetCursor();
    owner_ = entry.owner;
    return true;
}

void QORVResource::DestroyMembers()
{
    entryStream_.Close();
    name_.clear();
    owner_ = nullptr;
}
