#pragma once
// The user's folders of the game under the documents folder: company, game,
// logs, saves, settings and snapshots. Every path is computed afresh on each
// use, so a change of the documents location is followed.

#include <string>

namespace UserFolders {

// Each path has '/' separators and no trailing slash. All are empty when the
// system names no documents folder.
std::string Documents();
std::string Company();
std::string Game();
std::string Logs();
std::string Saves();
std::string Settings();
std::string Snapshots();

// Makes the company, game, logs, saves, settings and snapshots folders where
// missing; failures are passed over.
void CreateAll();
// Makes the documents, company, game and logs folders where missing; true
// when the logs folder exists afterwards.
bool CreateLogs();

}  // namespace UserFolders
