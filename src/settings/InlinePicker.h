#pragma once

#include <QList>
#include <QWidget>

class QButtonGroup;

// A picker with all its choices shown at once: the title, then one radio button per
// choice (each with its help button when it has help). Tags identify the choices.
class InlinePicker : public QWidget {
    Q_OBJECT
public:
    struct Choice {
        QString text;
        int tag = 0;
        QString help; // none when empty
    };

    InlinePicker(const QString& title, const QList<Choice>& choices, QWidget* parent = nullptr);

    int selectedTag() const;
    // Shows `tag` as chosen without announcing it; a tag of no choice leaves none chosen.
    void setSelectedTag(int tag);
    QString title() const { return m_title; }

signals:
    // A choice the user made.
    void chosen(int tag);

private:
    QString m_title;
    QButtonGroup* m_group;
};
