#pragma once

#include "core/File.h"
#include "core/SettingsTypes.h"

class NaturalOrder;

// A folder's entries in the order of the contents setting, on a copy; each name's
// collation key and each type's description are computed once. Safe on any thread with
// that thread's own NaturalOrder.
//   name: by name (NaturalOrder).
//   kind: folders first; then, where both types are known and differ, by the types'
//         descriptions as plain text; otherwise by name.
//   relevance, foldersFirst: the listing order.
FileList sortedByContents(const FileList& files, SortOption option, const NaturalOrder& order);
FileList sortedByContents(const FileList& files, SortOption option);
