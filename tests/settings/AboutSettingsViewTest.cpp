/*
 * Tests the About settings view and its helpers: the version line built from a bundle-style info
 * map, the colour-drawn emoji in the note, the configured links and their quiet footer styling,
 * and which texts LinkButton::linkUrl accepts as openable addresses. The acknowledgements sheet is
 * opened, inspected for its entries, accessibility names and unwrapped licence lines, then closed
 * by key and by button. AcknowledgementsList::read is fed unreadable and partial plists. Views are
 * built from the info helper, and showsText finds exact label texts anywhere in the view.
 */
#include "settings/AboutSettingsView.h"

#include "settings/AcknowledgementsList.h"
#include "settings/AcknowledgementsSheet.h"
#include "settings/LinkButton.h"
#include "ui/Colors.h"
#include "ui/CopyableText.h"
#include "ui/TextStyles.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>

class AboutSettingsViewTest : public QObject {
    Q_OBJECT

    static QVariantMap info(const QVariant& version, const QVariant& build) {
        // The map always carries CFBundleName; the version keys are inserted only for valid
        // variants, so passing QVariant() leaves a key absent.
        QVariantMap map{{"CFBundleName", "Brindlequay"}};
        if (version.isValid())
            map.insert("CFBundleShortVersionString", version);
        if (build.isValid())
            map.insert("CFBundleVersion", build);
        return map;
    }
    // Matches only the exact text of a QLabel anywhere beneath the view.
    static bool showsText(QWidget* view, const QString& text) {
        for (QLabel* label : view->findChildren<QLabel*>())
            if (label->text() == text)
                return true;
        return false;
    }

private slots:
    void bundleValuesFormTheVersionLine_data() {
        QTest::addColumn<QVariant>("version");
        QTest::addColumn<QVariant>("build");
        QTest::addColumn<QString>("line");
        QTest::newRow("both") << QVariant("1.4") << QVariant("27") << "Version 1.4 (27)";
        // With no values the line keeps its fixed words and leaves the blanks empty: two spaces,
        // then empty parentheses.
        QTest::newRow("missing") << QVariant() << QVariant() << "Version  ()";
        // Integers count as absent too: the expected line is the same as when the keys are
        // missing.
        QTest::newRow("not text") << QVariant(14) << QVariant(27) << "Version  ()";
    }
    void bundleValuesFormTheVersionLine() {
        QFETCH(QVariant, version);
        QFETCH(QVariant, build);
        QFETCH(QString, line);
        AboutSettingsView view(info(version, build));
        QCOMPARE(view.versionLine(), line);
        QVERIFY(showsText(&view, line));
        QVERIFY(showsText(&view, QStringLiteral("Brindlequay")));
        QVERIFY(showsText(&view, AboutSettingsView::kNote));
    }

    // The note ends in a folded-hands emoji: drawn in colour, not as a grey box.
    void noteEmojiIsDrawnInColour() {
        AboutSettingsView view(info("1.0", "1"));
        QLabel* note = nullptr;
        for (QLabel* label : view.findChildren<QLabel*>())
            if (label->text() == AboutSettingsView::kNote)
                note = label;
        QVERIFY(note);
        QVERIFY(AboutSettingsView::kNote.endsWith(QStringLiteral("\U0001F64F")));
        // Sized to its hint so the grab holds the whole text, emoji included.
        note->resize(note->sizeHint());
        const QImage image = note->grab().toImage();
        int coloured = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // A pixel counts as coloured when both its HSV saturation and value exceed 120 on
                // the 0–255 scale; grey text and a grey box fail the saturation test, so more than
                // 10 such pixels means a colour glyph was drawn.
                coloured += pixel.hsvSaturation() > 120 && pixel.value() > 120;
            }
        QVERIFY2(coloured > 10, "no colour-emoji font drew the glyph");
    }

    // The configured values are shown; nothing of them is written into the view.
    void linksShowTheConfiguredValues() {
        // Fields in order, as the checks below read them: support address, website address,
        // website display text, licence agreement address, privacy policy address, and the note.
        const AboutSettingsView::Configuration configuration{
            "help@example.net",         "https://example.net/app",     "example.net/app",
            "https://example.net/eula", "https://example.net/privacy", "Hello from the maker."};
        AboutSettingsView view(info("1.4", "27"), configuration);
        QCOMPARE(view.supportEmail()->text(), QStringLiteral("help@example.net"));
        QCOMPARE(view.websiteLink()->text(), QStringLiteral("example.net/app"));
        // url() is optional-like and dereferenced; the configured address is complete, so it holds
        // a value.
        QCOMPARE(*view.websiteLink()->url(), QStringLiteral("https://example.net/app"));
        QCOMPARE(*view.eulaLink()->url(), QStringLiteral("https://example.net/eula"));
        QCOMPARE(*view.privacyLink()->url(), QStringLiteral("https://example.net/privacy"));
        QVERIFY(showsText(&view, QStringLiteral("Hello from the maker.")));

        // The footer links are quiet: footnote font, secondary colour; the web site is
        // in the body font.
        for (LinkButton* link :
             {view.eulaLink(), view.privacyLink(), view.acknowledgementsButton()}) {
            QVERIFY(link->isSecondary());
            // Compared with the pixel size from TextStyles and the secondary colour derived from
            // the link's own palette.
            QCOMPARE(link->font().pixelSize(), TextStyles::kFootnote);
            QCOMPARE(link->textColor(), Colors::secondaryText(link->palette()));
        }
        QVERIFY(!view.websiteLink()->isSecondary());
        QCOMPARE(view.websiteLink()->font().pixelSize(), TextStyles::kBody);
        QCOMPARE(view.eulaLink()->text(), QStringLiteral("License Agreement"));

        // The support address copies with one click, confirmed by the check mark.
        view.supportEmail()->copyButton()->click();
        // The click places the address on the system clipboard; reading it back proves the copy.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("help@example.net"));
        QVERIFY(view.supportEmail()->isCopied());
        QCOMPARE(view.privacyLink()->text(), QStringLiteral("Privacy Policy"));
    }

    void onlyCompleteAddressesAreOpened_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("opens");
        // A URL results only for a string with a scheme and no blank, empty or malformed percent
        // escape; the rows below each break one of these.
        QTest::newRow("web page") << "https://example.net/privacy" << true;
        QTest::newRow("mail") << "mailto:help@example.net" << true;
        QTest::newRow("no scheme") << "example.net/privacy" << false;
        QTest::newRow("blank inside") << "https://example.net/a b" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("bad percent") << "https://example.net/%zz" << false;
    }
    void onlyCompleteAddressesAreOpened() {
        QFETCH(QString, text);
        QFETCH(bool, opens);
        QCOMPARE(LinkButton::linkUrl(text).has_value(), opens);
        // No text at all also yields no URL.
        QVERIFY(!LinkButton::linkUrl(std::nullopt));
    }

    // The sheet opens from its button, lists every acknowledgement with its licence, is
    // at least 500 by 500, and closes with Escape or its close button.
    void acknowledgementsSheet() {
        QWidget window;
        // Parented to a 600 by 500 window so the sheet is shown within a real window.
        auto* view = new AboutSettingsView(info("1.4", "27"), &window);
        window.resize(600, 500);
        window.show();
        QVERIFY(!view->showingAcknowledgements());
        view->acknowledgementsButton()->click();
        QVERIFY(view->showingAcknowledgements());
        AcknowledgementsSheet* sheet = view->acknowledgementsSheet();
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->minimumSize(), QSize(500, 500));
        QCOMPARE(sheet->closeButton()->toolTip(), QStringLiteral("Close"));
        // Six acknowledgements, with Qt first and licensed under the LGPL; row 2's licence speaks
        // of the public domain.
        QCOMPARE(sheet->list()->titles()->count(), 6);
        QCOMPARE(sheet->list()->titles()->item(0)->text(), QStringLiteral("Qt"));
        QVERIFY(sheet->list()->text()->toPlainText().contains("GNU LESSER GENERAL PUBLIC LICENSE"));
        sheet->list()->titles()->setCurrentRow(2);
        QVERIFY(sheet->list()->text()->toPlainText().contains("public domain"));
        // A screen reader names both parts that take the keyboard, and meets no window
        // inside the sheet.
        QCOMPARE(sheet->list()->titles()->accessibleName(), QStringLiteral("Acknowledgements"));
        // The text pane's accessible name follows the selected entry, here row 2.
        QCOMPARE(sheet->list()->text()->accessibleName(), QStringLiteral("SQLite"));
        // Any child reporting the Border role fails, named by its class.
        for (QWidget* part : sheet->findChildren<QWidget*>())
            QVERIFY2(QAccessible::queryAccessibleInterface(part)->role() != QAccessible::Border,
                     part->metaObject()->className());
        // Every licence keeps its own line breaks: each line of its text is one line on
        // screen, however narrow the sheet.
        for (int row = 0; row < sheet->list()->titles()->count(); ++row) {
            sheet->list()->titles()->setCurrentRow(row);
            QTextDocument* licence = sheet->list()->text()->document();
            // documentSize() forces layout; before it, the block layouts report no lines and the
            // check below would pass trivially.
            licence->documentLayout()->documentSize(); // laid out
            for (QTextBlock line = licence->begin(); line.isValid(); line = line.next())
                QVERIFY2(line.layout()->lineCount() <= 1, qPrintable(line.text()));
        }

        // Shift+Escape must leave the sheet open; only plain Escape closes it.
        QTest::keyClick(sheet, Qt::Key_Escape, Qt::ShiftModifier); // not Escape alone
        QVERIFY(view->showingAcknowledgements());
        QTest::keyClick(sheet, Qt::Key_Escape);
        QVERIFY(!view->showingAcknowledgements());

        // Reopened to check that the close button closes it as well.
        view->acknowledgementsButton()->click();
        QVERIFY(view->showingAcknowledgements());
        view->acknowledgementsSheet()->closeButton()->click();
        QVERIFY(!view->showingAcknowledgements());
    }

    void unreadableAcknowledgementsGiveNoEntries() {
        // A plist with no array and text that is not XML both give an empty list.
        QVERIFY(AcknowledgementsList::read("<plist><dict/></plist>").isEmpty());
        QVERIFY(AcknowledgementsList::read("not xml").isEmpty());
        const auto entries = AcknowledgementsList::read(
            "<plist><array><dict><key>title</key><string>A</string></dict>"
            "<dict><key>title</key><string>B</string><key>license</key><string>L</string></dict>"
            "</array></plist>");
        // The entry lacking a license is dropped, so only B remains.
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].title, QStringLiteral("B"));
        QCOMPARE(entries[0].license, QStringLiteral("L"));
    }
};

QTEST_MAIN(AboutSettingsViewTest)
#include "AboutSettingsViewTest.moc"
