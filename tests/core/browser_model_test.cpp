/*
 * Runs a GUI-less Qt test program around class T, which declares no test slots.
 */
#include <QTest>
class T : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(T)
#include "browser_model_test.moc"
