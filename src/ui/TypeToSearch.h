#pragma once

#include "platform/keys/KeyEvent.h"

class FileBrowserModel;
class FileSearchService;
class FocusState;

// A letter or digit typed while a list has the keyboard starts a new search at once: the
// characters are appended to the search text, the search box takes the keyboard with the
// caret after them, and one search starts for the new text. Returns the event to pass
// on: without its characters when it started a search (they are in the text already and
// must not be typed into the field a second time), unchanged otherwise.
KeyEvent typeToSearch(const KeyEvent& event, FileBrowserModel& model, FocusState& focus,
                      FileSearchService& service);
