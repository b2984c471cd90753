#pragma once

#include <QWidget>

class AppSettings;
class QVBoxLayout;

// The launcher panel's root view: an 800 by 500 stack, padded on top and bottom,
// that the panel takes its size from. Its screens are placed in `contentLayout`.
class LauncherView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 500;
    static constexpr int kTopPadding = 16;
    static constexpr int kBottomPadding = 8;

    explicit LauncherView(AppSettings* settings, QWidget* parent = nullptr);

    AppSettings* settings() const { return m_settings; }
    QVBoxLayout* contentLayout() const { return m_contentLayout; }

private:
    AppSettings* m_settings;
    QVBoxLayout* m_contentLayout;
};
