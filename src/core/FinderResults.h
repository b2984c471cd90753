#pragma once

#include "core/File.h"

#include <QString>
#include <functional>

class FileBrowserModel;
class FinderManager;

// The file manager's windows and selection as a browsing model's list. A read shows its
// answer only while the model still waits for it: a newer read, search, list or folder
// on the same model wins, and the answer that arrives after it is dropped. Main thread
// only; `shown` runs after the answer is in the model, never when it is dropped.
namespace FinderResults {

using Shown = std::function<void(const FileList& files)>;

// Lists the open windows' folders; the list is empty (of the windows' type) until then.
void listWindows(FinderManager& manager, FileBrowserModel& model, Shown shown = {});
// Lists the selection; the list is empty (of the selection's type) until then.
void listSelection(FinderManager& manager, FileBrowserModel& model, Shown shown = {});
// Closes the first window on `folderPath` (or every window), then lists the windows
// left; the list stays as it is until they arrive.
void closeWindowAndList(FinderManager& manager, FileBrowserModel& model, const QString& folderPath);
void closeAllWindowsAndList(FinderManager& manager, FileBrowserModel& model);

} // namespace FinderResults
