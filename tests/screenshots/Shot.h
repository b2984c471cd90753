#pragma once

#include "Contrast.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

// One screen to render: `make` builds it (at its own size) inside the temporary HOME the
// script provides; `ready`, when given, is polled until the screen has settled (results
// streamed in, a preview loaded) before it is grabbed. Every label and check box text is
// checked for contrast on the image; `texts`, when given, adds the texts a screen paints
// itself (list rows).
struct Shot {
    QString name;
    std::function<std::unique_ptr<QWidget>()> make;
    std::function<bool(QWidget*)> ready;
    std::function<QList<TextArea>(QWidget*)> texts;
};

// Each area adds its screens from a file of its own (LauncherShots.cpp, ...).
std::vector<Shot>& allShots();

struct ShotRegistration {
    explicit ShotRegistration(std::vector<Shot> shots);
};
