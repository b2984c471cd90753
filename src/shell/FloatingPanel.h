#pragma once

#include "ui/NotificationNames.h"

#include "core/CodableAppStorage.h"

#include <QColor>
#include <QWidget>
#include <functional>
#include <memory>

class ElsewhereWatcher;
class PreviewPanelManager;

// The launcher window: a frameless, translucent, always-on-top tool window with
// rounded corners that hosts the launcher's root view. Becoming active resumes the
// keyboard routing; losing activation hides it (once onboarding is done) unless the
// preview window is showing. The preview window stands above it, and when the preview
// closes the panel takes the keyboard back. A panel the desktop showed without the
// keyboard goes as well when the user turns to another program.
class FloatingPanel : public QWidget {
    Q_OBJECT
public:
    static inline const QString& didBecomeKeyNotification =
        NotificationNames::floatingPanelDidBecomeKey;
    static inline const QString& didResignKeyNotification =
        NotificationNames::floatingPanelDidResignKey;
    static constexpr double kAlpha = 0.99;
    static constexpr double kCornerRadius = 10;
    static constexpr double kRootViewBackgroundOpacity = 0.6;

    // `makeRootView` builds the launcher's root view, once, as the panel is built (the
    // delegate's makeLauncherRootView); the panel does not keep it.
    FloatingPanel(const QString& identifier, const std::function<QWidget*()>& makeRootView);
    ~FloatingPanel() override;

    PreviewPanelManager& previewPanelManager() const { return *m_previewPanelManager; }

    void hidePanel();
    // Centres the panel on the screen the user is working on (see mainScreen()).
    void centerOnScreen();
    // Shows the panel in front of everything and asks for the keyboard.
    void orderFrontAndMakeKey();
    void becomeKeyWindow();
    void resignKeyWindow();

    QWidget* rootView() const { return m_rootView; }
    // The border, chosen once from the appearance at construction.
    double borderWidth() const { return m_borderWidth; }
    QColor borderColor() const { return m_borderColor; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool isPreviewWindowVisible() const;
    void closePreviewWindow();
    void attachPreviewWindow();

    CodableAppStorage<AppSettingsData> m_appSettings;
    std::unique_ptr<PreviewPanelManager> m_previewPanelManager;
    QWidget* m_effectView = nullptr;
    QWidget* m_rootView = nullptr;
    QWidget* m_borderView = nullptr;
    ElsewhereWatcher* m_elsewhere = nullptr;
    double m_borderWidth = 1.0;
    bool m_isKey = false;
    // This showing has asked the window manager for the keyboard: asking again later would
    // take it back from wherever the user (or the desktop) has since moved it.
    bool m_activationAsked = false;
    QColor m_borderColor;
};
