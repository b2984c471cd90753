#include "ui/TypeToSearch.h"

#include "core/FileBrowserModel.h"
#include "core/FileSearchService.h"
#include "ui/FocusState.h"

KeyEvent typeToSearch(const KeyEvent& event, FileBrowserModel& model, FocusState& focus,
                      FileSearchService& service) {
    if (event.characters.isEmpty() || event.modifiers() != 0 ||
        !event.characters.at(0).isLetterOrNumber())
        return event;
    model.setSelectSearchText(false);
    // Written while the list still has the keyboard: the search box searches only what is
    // typed into it, so this text is searched once, below, and not again after its delay.
    model.setSearchText(model.searchText() + event.characters);
    focus.setFocusedArea(FocusArea::search);
    service.startSearch(model.searchText(), &model);
    KeyEvent passed = event;
    passed.characters.clear();
    return passed;
}
