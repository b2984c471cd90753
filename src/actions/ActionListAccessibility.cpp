/*
 * Gives screen readers a view of ActionList. The factory answers only for objects whose class name
 * is "ActionList" and wraps them in ListAccessible. That wrapper reports one child per list row
 * and hands out RowAccessible interfaces, caching each registered Id by row number. A row
 * interface reads its name and description from the item's accessibility data roles, maps its
 * rectangle to the screen, and reports a row with no item flags as a heading. A cached interface
 * is reused only while it is still valid and its name matches the row's current name; otherwise it
 * is deleted and a fresh one registered.
 */
#include "actions/ActionListAccessibility.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QListWidget>
#include <QPersistentModelIndex>
#include <QPointer>
#include <utility>

namespace {

// A caption row is recognised by having no flags at all, neither enabled nor selectable.
bool isHeading(const QModelIndex& index) {
    return index.flags() == Qt::NoItemFlags;
}

class RowAccessible : public QAccessibleInterface {
public:
    // With a guarded list pointer and a persistent index, a deleted list or a removed row turns
    // isValid false instead of leaving dangling references.
    RowAccessible(QListWidget* list, const QModelIndex& index) : m_list(list), m_index(index) {}

    bool isValid() const override { return m_list && m_index.isValid(); }
    // A row has no QObject of its own; its window comes through the list's interface.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent() ? parent()->window() : nullptr; }
    QAccessibleInterface* parent() const override {
        return m_list ? QAccessible::queryAccessibleInterface(m_list.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        if (t == QAccessible::Name) {
            const QString name = m_index.data(Qt::AccessibleTextRole).toString();
            // Falls back to the display text when no accessible text was set, which is the case
            // for captions.
            return name.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : name;
        }
        if (t == QAccessible::Description)
            return m_index.data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect row = m_list->visualRect(m_index);
        // visualRect is in viewport coordinates, so the corner is mapped to global screen
        // coordinates.
        return QRect(m_list->viewport()->mapToGlobal(row.topLeft()), row.size());
    }

    QAccessible::Role role() const override {
        return isValid() && isHeading(m_index) ? QAccessible::Heading : QAccessible::ListItem;
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid())
            return state;
        const QRect shown = m_list->viewport()->rect();
        // A hidden list, or a row scrolled outside the viewport, is flagged both invisible and
        // offscreen.
        if (!m_list->isVisible() || !shown.intersects(m_list->visualRect(m_index))) {
            state.invisible = true;
            state.offscreen = true;
        }
        // Headings carry no selectable, focusable, selected or focused state.
        if (isHeading(m_index))
            return state;
        state.selectable = true;
        state.focusable = true;
        state.selected = m_list->selectionModel()->isSelected(m_index);
        // A row counts as focused only while the list itself has focus and the row is current.
        state.focused = m_list->hasFocus() && m_list->currentIndex() == m_index;
        return state;
    }

private:
    QPointer<QListWidget> m_list;
    QPersistentModelIndex m_index;
};

// The list itself; its rows are made on demand and kept while they stand for a row.
class ListAccessible : public QAccessibleWidget {
public:
    explicit ListAccessible(QListWidget* list) : QAccessibleWidget(list, QAccessible::List) {}
    // Every interface this list registered is unregistered with it.
    ~ListAccessible() override {
        for (const QAccessible::Id id : std::as_const(m_rows))
            QAccessible::deleteAccessibleInterface(id);
    }

    QListWidget* list() const { return static_cast<QListWidget*>(widget()); }

    int childCount() const override { return list()->count(); }

    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        const QModelIndex row = list()->model()->index(index, 0);
        if (const auto kept = m_rows.constFind(index); kept != m_rows.cend()) {
            auto* iface = static_cast<RowAccessible*>(QAccessible::accessibleInterface(*kept));
            // A reused interface must still name the same row text. If row 3 changes from "Open"
            // to "Copy Path", the names differ, so the old interface is deleted and a new one is
            // made for that position.
            if (iface && iface->isValid() && iface->text(QAccessible::Name) == rowName(row))
                return iface;
            QAccessible::deleteAccessibleInterface(*kept);
        }
        auto* iface = new RowAccessible(list(), row);
        // Inserting at the same key overwrites the stale Id just deleted.
        m_rows.insert(index, QAccessible::registerAccessibleInterface(iface));
        return iface;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        // This is a linear search of the cache, so an interface for a row never handed out is not
        // found and gives -1.
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        // Screen coordinates are mapped into the viewport, where indexAt works.
        const QPoint at = list()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = list()->indexAt(at);
        return index.isValid() ? child(index.row()) : nullptr;
    }

    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = list()->currentIndex();
        return list()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

private:
    static QString rowName(const QModelIndex& row) {
        const QString name = row.data(Qt::AccessibleTextRole).toString();
        return name.isEmpty() ? row.data(Qt::DisplayRole).toString() : name;
    }

    // The cache is mutable because the const child() fills it.
    mutable QHash<int, QAccessible::Id> m_rows;
};

} // namespace

QAccessibleInterface* actionListInterface(const QString& className, QObject* object) {
    // The static_cast depends on objects named ActionList deriving from QListWidget.
    if (className != QLatin1String("ActionList"))
        return nullptr;
    return new ListAccessible(static_cast<QListWidget*>(object));
}
