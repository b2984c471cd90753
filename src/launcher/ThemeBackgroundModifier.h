#pragma once

#include <QObject>

class QWidget;

// Paints the window-background colour at `opacity` behind a view, and keeps the
// scroll areas inside it from painting their own background, so lists show the
// panel's background. Lives as a child of the view it applies to.
// With `safeArea`, an ancestor of the view, the colour extends under that ancestor's
// paddings too, while the view is shown: the onboarding fills the whole panel instead
// of leaving its margins in another shade.
class ThemeBackgroundModifier : public QObject {
    Q_OBJECT
public:
    ThemeBackgroundModifier(QWidget* view, double opacity, QWidget* safeArea = nullptr);

    double opacity() const { return m_opacity; }
    // Keeps the colour inside the window's rounded corners of `radius` while the window
    // is translucent. A window mask shapes only the input on Wayland, not what is drawn,
    // so without this the corners would show square in the background colour.
    void setWindowCornerRadius(double radius) { m_windowCornerRadius = radius; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearScrollBackgrounds();

    void paintBackground(QWidget* on);

    QWidget* m_view;
    double m_opacity;
    QWidget* m_safeArea;
    double m_windowCornerRadius = 0;
};
