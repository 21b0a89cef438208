#pragma once
// The user's folders of the game: settings, saves and the engine's log files
// live under the documents folder. Every path is computed afresh on each use,
// so a change of the documents location is followed.

#include <string>

#include "divacore/ScriptClassHolder.h"

class QORVPersistentStorage : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(QORVPersistentStorage)

    QORVPersistentStorage();

    // Each path has '/' separators and no trailing slash. All are empty when
    // the system names no documents folder.
    static std::string GetDocumentsFolder();
    static std::string GetCompanyFolder();
    static std::string GetGameFolder();
    static std::string GetLogsFolder();

    // Makes the documents, company, game and logs folders where missing; true
    // when the logs folder exists afterwards.
    static bool CreateLogsFolder();
};
