#include "ui/CurrentRowFollowsFocus.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>

// The current row is what a screen reader announces as focused: only a list that has the
// keyboard keeps one, and the selection it shows stays either way.
class CurrentRowFollowsFocusTest : public QObject {
    Q_OBJECT

private slots:
    void currentRowOnlyWithTheKeyboard() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* field = new QLineEdit;
        auto* list = new QListWidget;
        list->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        layout->addWidget(field);
        layout->addWidget(list);
        new CurrentRowFollowsFocus(list);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());

        // Selected from elsewhere (the search box's arrows), the row stays selected only.
        list->setCurrentRow(1);
        QCOMPARE(list->currentRow(), 1); // the caller reads back what it set
        QTRY_VERIFY(!list->currentIndex().isValid());
        QVERIFY(list->item(1)->isSelected());

        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        QCOMPARE(list->currentRow(), 1);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentRow(), 2);

        field->setFocus();
        QTRY_VERIFY(!list->currentIndex().isValid());
        QVERIFY(list->item(2)->isSelected());
    }
};

QTEST_MAIN(CurrentRowFollowsFocusTest)
#include "CurrentRowFollowsFocusTest.moc"
