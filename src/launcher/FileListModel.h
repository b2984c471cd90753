#pragma once

#include "core/File.h"

#include <QAbstractListModel>

// A list of Files as rows, one per File, identified by the object itself. Rows are
// dragged out as the file (its URL and the file managers' formats), offering Copy and
// Link only: a file manager that receives a Move deletes the original. Reordering by
// drag is offered only while the list is reorderable, only for its own rows, and is
// reported, not applied.
class FileListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // Rows dragged within the list, as text "1,4".
    static inline const QString kRowsMimeType = QStringLiteral("application/x-brindlequay-rows");
    // The list the rows were dragged from.
    static inline const QString kSourceMimeType =
        QStringLiteral("application/x-brindlequay-rows-source");
    static constexpr Qt::DropActions kDragActions = Qt::CopyAction | Qt::LinkAction;

    using QAbstractListModel::QAbstractListModel;

    const FileList& files() const { return m_files; }
    // Resets the rows only when the list holds other objects than before.
    void setFiles(const FileList& files);
    FilePtr fileAt(int row) const;
    // The row of this very object; -1 when it is not listed.
    int rowOf(const FilePtr& file) const;

    void setReorderable(bool reorderable) { m_reorderable = reorderable; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return kDragActions; }
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

signals:
    // The rows at `sourceRows` dropped in front of `destination` (the row count: at the end).
    void moveRequested(const QList<int>& sourceRows, int destination);

private:
    QByteArray sourceTag() const;

    FileList m_files;
    bool m_reorderable = false;
};
