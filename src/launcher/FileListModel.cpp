/*
 * Exposes a list of files as a flat Qt list model, one row per file. Rows are found by index, and
 * files by identity through indexOf. For display and accessibility, data serves the name and the
 * display path. A drag carries the first file's own mime data, plus every dragged row number and a
 * tag naming this model instance. A drop is accepted only while the list is reorderable, only
 * between rows and only with this model's tag, and it becomes a moveRequested signal rather than a
 * change to the list.
 */
#include "launcher/FileListModel.h"

#include <QMimeData>
#include <algorithm>

void FileListModel::setFiles(const FileList& files) {
    // An equal list skips the reset, so attached views keep their selection and scroll position.
    if (files == m_files)
        return;
    beginResetModel();
    m_files = files;
    endResetModel();
}

FilePtr FileListModel::fileAt(int row) const {
    // Out-of-range rows give a null file, including the -1 of an invalid index, and data and the
    // delegate treat that null as no row.
    return row >= 0 && row < m_files.size() ? m_files.at(row) : nullptr;
}

int FileListModel::rowOf(const FilePtr& file) const {
    return file ? int(m_files.indexOf(file)) : -1;
}

int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_files.size());
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    const FilePtr file = fileAt(index.row());
    if (!file)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return file->fileName();
    case Qt::AccessibleDescriptionRole:
        return file->displayPath();
    default:
        return {};
    }
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
    // The invalid index stands for the space between rows, so only that space can take a drop, and
    // only while the list is reorderable.
    if (!index.isValid())
        return m_reorderable ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList FileListModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list"), kRowsMimeType};
}

QMimeData* FileListModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty())
        return nullptr;
    const FilePtr file = fileAt(indexes.first().row());
    if (!file)
        return nullptr;
    // Only the first index's file is exported as file data, but every dragged row is listed: rows
    // 1 and 4 give "1,4".
    QMimeData* mime = file->makeMimeData();
    QStringList rows;
    for (const QModelIndex& index : indexes)
        rows << QString::number(index.row());
    mime->setData(kRowsMimeType, rows.join(u',').toUtf8());
    mime->setData(kSourceMimeType, sourceTag());
    return mime;
}

QByteArray FileListModel::sourceTag() const {
    // The tag is this model's address in hex, so two live lists never share it.
    return QByteArray::number(quintptr(this), 16);
}

Qt::DropActions FileListModel::supportedDropActions() const {
    return m_reorderable ? kDragActions : Qt::IgnoreAction;
}

bool FileListModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                    const QModelIndex& parent) const {
    // Rows are dropped between rows, never onto one, and only rows of this very list:
    // another list's row numbers say nothing about this one's order.
    return m_reorderable && !parent.isValid() && data->hasFormat(kRowsMimeType) &&
           data->data(kSourceMimeType) == sourceTag();
}

bool FileListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                 const QModelIndex& parent) {
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    QList<int> rows;
    // Malformed or out-of-range entries are skipped. In a list of 3 files, "4,x,1" leaves only row
    // 1.
    for (const QByteArray& part : data->data(kRowsMimeType).split(',')) {
        bool ok = false;
        const int source = part.toInt(&ok);
        if (ok && source >= 0 && source < m_files.size())
            rows << source;
    }
    if (rows.isEmpty())
        return false;
    // Sorting gives the receiver the source rows in list order, whatever order the indexes came
    // in.
    std::sort(rows.begin(), rows.end());
    // A drop below the last row arrives as row -1 and is reported as the row count, meaning the
    // end of the list.
    emit moveRequested(rows, row < 0 ? int(m_files.size()) : row);
    // The list follows the stored order through the model; nothing is moved here.
    return false;
}
