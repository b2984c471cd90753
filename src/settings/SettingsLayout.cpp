/*
 * Builds the shared page frame: a padded horizontal row holding a top-leading column and a stretch
 * that keeps the column at its natural width.
 */
#include "settings/SettingsLayout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace SettingsLayout {

QVBoxLayout* column(QWidget* page, int spacing) {
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    auto* column = new QVBoxLayout;
    column->setSpacing(spacing);
    column->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    row->addLayout(column);
    // The stretch takes the spare width, so the controls keep their own.
    row->addStretch(1);
    return column;
}

} // namespace SettingsLayout
