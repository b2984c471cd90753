#include "launcher/LauncherView.h"

#include <QVBoxLayout>

LauncherView::LauncherView(AppSettings* settings, QWidget* parent)
    : QWidget(parent), m_settings(settings) {
    setObjectName(QStringLiteral("LauncherView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, kTopPadding, 0, kBottomPadding);
    outer->setSpacing(0);

    auto* stack = new QWidget(this);
    stack->setFixedSize(kWidth, kHeight);
    m_contentLayout = new QVBoxLayout(stack);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    outer->addWidget(stack, 0, Qt::AlignCenter);
}
