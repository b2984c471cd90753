#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// How a screen reader sees an ActionList: a list whose section captions are headings and
// whose rows carry their second line (a path, a date, the row's keys) as description
// (Qt::AccessibleDescriptionRole). Qt's own list interface makes every row a list item
// and has no place for the headings. Installed as an accessibility factory.
QAccessibleInterface* actionListInterface(const QString& className, QObject* object);
