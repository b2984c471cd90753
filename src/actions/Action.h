#pragma once

#include "core/File.h"
#include "ui/KeyboardShortcut.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class FileBrowserModel;

// One file action of the actions palette: how it is listed, whether it applies to a
// file, and what it does. Equal, hashed and identified by `id` alone.
struct Action {
    QString id;
    QString title;
    QString icon;
    QStringList contentTypesSupported;
    std::optional<KeyboardShortcut> shortcut;
    std::function<void(FileBrowserModel&, const FilePtr&)> action;
    std::function<bool(const FileBrowserModel&, const File&)> show;

    bool operator==(const Action& other) const { return id == other.id; }

    // The nine actions, in the palette's order; made once, on first use.
    static const QList<Action>& allActions();
};

size_t qHash(const Action& action, size_t seed = 0);

// Whether a favourite is stored under exactly the file's path.
bool isFavorite(const FileBrowserModel& model, const File& file);
