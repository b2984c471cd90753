#pragma once

#include <QList>
#include <QWidget>

class QListWidget;
class QTextBrowser;

// The titled licence texts of a property-list resource (an array of dictionaries with
// "title" and "license"): the titles in a list beside the selected entry's text.
class AcknowledgementsList : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        QString title;
        QString license;
    };

    // `resource` names the property list among the program's resources, without ".plist".
    AcknowledgementsList(const QString& title, const QString& resource, QWidget* parent = nullptr);

    // The entries of a property list; entries without both texts are left out.
    static QList<Entry> read(const QByteArray& plist);

    const QList<Entry>& entries() const { return m_entries; }
    QListWidget* titles() const { return m_titles; }
    QTextBrowser* text() const { return m_text; }

private:
    QList<Entry> m_entries;
    QListWidget* m_titles;
    QTextBrowser* m_text;
};
