#pragma once

#include <QStringList>

#include <functional>

// One text for each item of a list, in list order, so a test compares a whole list in
// one QCOMPARE. `text` is a member pointer or anything callable on an item.
template <typename List, typename Text> QStringList textsOf(const List& items, Text text) {
    QStringList out;
    for (const auto& item : items)
        out << std::invoke(text, item);
    return out;
}
