#pragma once

#include <string>

#include "app/FolderLock.h"
#include "app/SingleInstance.h"

// The lock in the user's data folder. The single-instance lock lies in the runtime folder,
// which two starts with different runtime folders (or a runtime folder that cannot be trusted)
// do not share; this one lies with the files it guards, so that one program at a time changes
// them whatever the runtime folder.
//
// Takes it on `folder` for a process that took the single-instance lock as `role` (kFirst or
// kFailed). True when the process may use the folder: the lock is held, or it cannot be made
// (a read-only folder; traced) while the single-instance lock is held. False, with the reason
// on standard error, when another program holds it or when neither lock is held.
bool LockDataFolder(FolderLock& lock, const std::wstring& folder, SingleInstance::Role role);
