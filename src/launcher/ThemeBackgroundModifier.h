#pragma once

#include <QObject>

class QWidget;

// Paints the window-background colour at `opacity` behind a view, and keeps the
// scroll areas inside it from painting their own background, so lists show the
// panel's background. Lives as a child of the view it applies to.
class ThemeBackgroundModifier : public QObject {
    Q_OBJECT
public:
    ThemeBackgroundModifier(QWidget* view, double opacity);

    double opacity() const { return m_opacity; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearScrollBackgrounds();

    QWidget* m_view;
    double m_opacity;
};
