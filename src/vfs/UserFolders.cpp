#include "vfs/UserFolders.h"

#include "platform/DocumentsFolder.h"

namespace {

// A path under the documents folder, or empty when there is none: a missing
// documents folder must not turn the game's folders into paths at the root.
std::string UnderDocuments(const char* tail)
{
    std::string documents = platform::DocumentsFolder();
    return documents.empty() ? documents : documents + tail;
}

}  // namespace

namespace UserFolders {

std::string Documents() { return platform::DocumentsFolder(); }
std::string Company() { return UnderDocuments("/Qorv"); }
std::string Game() { return UnderDocuments("/Qorv/Corvanta"); }
std::string Logs() { return UnderDocuments("/Qorv/Corvanta/logs"); }
std::string Saves() { return UnderDocuments("/Qorv/Corvanta/saves"); }
std::string Settings() { return UnderDocuments("/Qorv/Corvanta/settings"); }
std::string Snapshots() { return UnderDocuments("/Qorv/Corvanta/snapshots"); }

void CreateAll()
{
    if (Documents().empty())
        return;
    for (const std::string& folder : {Company(), Game(), Logs(), Saves(), Settings(), Snapshots()})
        platform::MakeFolder(folder);
}

bool CreateLogs()
{
    std::string logs = Logs();
    if (logs.empty())
        return false;
    // A fresh account may have no documents folder yet.
    platform::MakeFolder(Documents());
    platform::MakeFolder(Company());
    platform::MakeFolder(Game());
    return platform::MakeFolder(logs);
}

}  // namespace UserFolders
