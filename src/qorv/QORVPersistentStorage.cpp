#include "qorv/QORVPersistentStorage.h"

#include "platform/DocumentsFolder.h"

namespace {

// A path under the documents folder, or empty when there is none: a missing
// documents folder must not turn the game's folders into paths at the root.
std::string UnderDocuments(const char* tail)
{
    std::string documents = DocumentsFolder();
    return documents.empty() ? documents : documents + tail;
}

}  // namespace

QORVPersistentStorage::QORVPersistentStorage()
{
    DeclareTypeRecord<QORVPersistentStorage, DIVALuaObject>(this);
}

std::string QORVPersistentStorage::GetDocumentsFolder() { return DocumentsFolder(); }
std::string QORVPersistentStorage::GetCompanyFolder() { return UnderDocuments("/Qorv"); }
std::string QORVPersistentStorage::GetGameFolder() { return UnderDocuments("/Qorv/Corvanta"); }
std::string QORVPersistentStorage::GetLogsFolder() { return UnderDocuments("/Qorv/Corvanta/logs"); }

bool QORVPersistentStorage::CreateLogsFolder()
{
    std::string logs = GetLogsFolder();
    if (logs.empty())
        return false;
    // A fresh account may have no documents folder yet.
    MakeFolder(GetDocumentsFolder());
    MakeFolder(GetCompanyFolder());
    MakeFolder(GetGameFolder());
    return MakeFolder(logs);
}
