/*
 * Tests LaunchArguments::parse, which turns a command line into either a LaunchRequest or an exit
 * status with a message, and the one-line text form in which a LaunchRequest reaches a running
 * copy. Every request that parses must come back unchanged from encoded() followed by decoded().
 * Lines that decoded() does not recognise must yield std::nullopt, and an activation token must
 * travel through the line intact, whatever characters it holds.
 */
#include "shell/LaunchRequest.h"

#include <QTest>

using Kind = LaunchRequest::Kind;

class TestLaunchRequest : public QObject {
    Q_OBJECT
private slots:
    void commandLine_data();
    void commandLine();
    void onlyOurOwnLinesDecode_data();
    void onlyOurOwnLinesDecode();
    void activationTokenTravels();
};

void TestLaunchRequest::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitStatus"); // -1: a request to carry out
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("hotkeyName");
    QTest::addColumn<QString>("message"); // a part of what is printed instead

    QTest::newRow("plain") << QStringList{} << -1 << int(Kind::open) << QString() << QString();
    QTest::newRow("settings") << QStringList{"--settings"} << -1 << int(Kind::settings) << QString()
                              << QString();
    QTest::newRow("quit") << QStringList{"--quit"} << -1 << int(Kind::quit) << QString()
                          << QString();
    // Each hotkey name is accepted as a bare argument, not as an option, and is kept as the
    // request's hotkeyName.
    for (const char* name :
         {"launchBrindlequay", "loadSelectedFilesFromFinder", "browseFinderWindows"})
        QTest::newRow(name) << QStringList{name} << -1 << int(Kind::hotkey) << name << QString();
    // Named after what they do here; the names shortcuts made before run stay good.
    QTest::newRow("browseFileManagerWindows")
        << QStringList{"browseFileManagerWindows"} << -1 << int(Kind::hotkey)
        << "browseFinderWindows" << QString();
    QTest::newRow("loadSelectedFilesFromFileManager")
        << QStringList{"loadSelectedFilesFromFileManager"} << -1 << int(Kind::hotkey)
        << "loadSelectedFilesFromFinder" << QString();
    // The help text lists the FileManager spellings while the Finder spellings still parse. Both
    // help rows end with status 0 and no request.
    QTest::newRow("help names each hotkey as here")
        << QStringList{"--help"} << 0 << 0 << QString() << "loadSelectedFilesFromFileManager";

    QTest::newRow("help") << QStringList{"--help"} << 0 << 0 << QString() << "--settings";
    // Errors end with status 2: an unknown option, a hotkey name in the wrong case, and more than
    // one request, for which the message says "one of".
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << 0 << QString() << "bogus";
    QTest::newRow("unknown hotkey")
        << QStringList{"launchbrindlequay"} << 2 << 0 << QString() << "launchbrindlequay";
    QTest::newRow("two requests") << QStringList{"--settings", "--quit"} << 2 << 0 << QString()
                                  << "one of";
    QTest::newRow("two hotkeys") << QStringList{"launchBrindlequay", "browseFinderWindows"} << 2
                                 << 0 << QString() << "one of";
}

void TestLaunchRequest::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitStatus);
    QFETCH(int, kind);
    QFETCH(QString, hotkeyName);
    QFETCH(QString, message);

    // parse expects the program path first, as in a process's argument list, so it is put in front
    // of each row's arguments.
    const LaunchArguments read =
        LaunchArguments::parse(QStringList{QStringLiteral("/usr/bin/brindlequay")} + arguments);
    if (exitStatus < 0) {
        // If a request is missing, the failure prints parse's message.
        QVERIFY2(read.request, qPrintable(read.message));
        QCOMPARE(int(read.request->kind), kind);
        QCOMPARE(read.request->hotkeyName, hotkeyName);
        // What a second launch sends is what the running copy reads back.
        QCOMPARE(LaunchRequest::decoded(read.request->encoded()), read.request);
    } else {
        QVERIFY(!read.request);
        QCOMPARE(read.exitStatus, exitStatus);
        QVERIFY2(read.message.contains(message), qPrintable(read.message));
    }
}

// decoded() must reject every one of these lines: a line needs its terminating newline, a known
// word, a known hotkey name after hotkey, nothing after quit, and a non-empty token after a tab.
void TestLaunchRequest::onlyOurOwnLinesDecode_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("no line end") << QByteArray("open");
    QTest::newRow("unknown word") << QByteArray("reopen\n");
    QTest::newRow("unknown hotkey") << QByteArray("hotkey ../../bin/sh\n");
    QTest::newRow("hotkey without a name") << QByteArray("hotkey \n");
    QTest::newRow("trailing text") << QByteArray("quit now\n");
    QTest::newRow("empty") << QByteArray("\n");
    QTest::newRow("empty token") << QByteArray("open\t\n");
    QTest::newRow("token after bad request") << QByteArray("reopen\tabc\n");
}

void TestLaunchRequest::onlyOurOwnLinesDecode() {
    QFETCH(QByteArray, line);
    QCOMPARE(LaunchRequest::decoded(line), std::nullopt);
}

void TestLaunchRequest::activationTokenTravels() {
    // Tokens are the compositor's own text: spaces, tabs, line ends and all.
    const LaunchRequest sent{Kind::hotkey, QStringLiteral("launchBrindlequay"),
                             QStringLiteral("gnome-shell/ 4\t%2\n_TIME42")};
    const QByteArray line = sent.encoded();
    // The token holds a newline, yet the encoded line must contain exactly one newline, its
    // terminator, so encoded() must encode the token's line ends and decoded() must restore them.
    QCOMPARE(line.count('\n'), 1);
    QCOMPARE(LaunchRequest::decoded(line), sent);
    // An open request with no hotkey name must carry its token through the line as well.
    const LaunchRequest open{Kind::open, {}, QStringLiteral("t")};
    QCOMPARE(LaunchRequest::decoded(open.encoded()), open);
}

QTEST_APPLESS_MAIN(TestLaunchRequest)
#include "LaunchRequestTest.moc"
