#pragma once

#include <QWidget>

class QLabel;

// A titled group of settings: the title as plain text in the headline font, then the
// content, in a column aligned to the leading edge.
class SettingsSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 12;

    SettingsSection(const QString& title, QWidget* content, QWidget* parent = nullptr);

    QString title() const;
    QWidget* content() const { return m_content; }

private:
    QLabel* m_title;
    QWidget* m_content;
};
