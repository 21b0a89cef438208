/*
 * Loads a "BLOB" resource without copying: after the header check it reads the payload length from
 * bytes 8 to 11 of the header (little-endian) and keeps a pointer into the mapped stream.
 */
#include "data/QORVFileBlob.h"

#include "core/ScriptRuntime.h"
#include "data/ResourcePackage.h"
#include "util/ByteOrder.h"

QORVFileBlob::QORVFileBlob()
{
    DeclareTypeRecord<QORVFileBlob, QORVResource>(this);
}

ScriptClassHolder* QORVFileBlob::GetScriptClassHolder()
{
    ScriptClassHolder* holder = RegistryGetOrCreate<FactoryClassHolder<QORVFileBlob>>();
    // The interface table is built once, and only when a script runtime is registered.
    if (holder && !holder->HasInterfaceTable() && Registry<ScriptRuntime>()) {
        ScopedLuaStackView view = MainStackView();
        holder->BuildInterfaceTable(*this, view);
    }
    return holder;
}

bool QORVFileBlob::Load(ResourceEntry entry)
{
    QORVResource::Load(entry);
    MMapStream& stream = entry.stream;
    if (!CheckResourceHeader(stream, kTagBlob) || entry.size < ResourceHeader::kSize)
        return false;
    const uint32_t start = stream.GetCursor();
    const uint8_t* header = stream.MapPointer(ResourceHeader::kSize);
    if (header == nullptr)
        return false;
    const uint32_t size = LoadLE32(header + 8);
    // The payload must lie inside the entry, not merely inside a mapped view.
    if (uint64_t(size) > entry.size - ResourceHeader::kSize)
        return false;
    const uint8_t* data = stream.MapPointer(size);
    // The two mappings must have moved the cursor by exactly the header plus the payload;
    // otherwise the pointer would not start at the payload.
    if (data == nullptr || uint64_t(stream.GetCursor()) - start != uint64_t(ResourceHeader::kSize) + size)
        return false;
    data_ = data;
    size_ = size;
    return true;
}
