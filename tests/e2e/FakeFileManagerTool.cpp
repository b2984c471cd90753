// A file manager on a given bus for the end-to-end tests: answers FileManager1 and
// writes each ShowItems call's URIs, one line per URI, then "startup: " and its startup
// identifier, to a file.
//   bq_fake_file_manager BUS_ADDRESS OUTPUT_FILE
#include "support/FakeFileManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s BUS_ADDRESS OUTPUT_FILE\n", argv[0]);
        return 2;
    }
    FakeFileManager fileManager(QString::fromLocal8Bit(argv[1]));
    if (!fileManager.start()) {
        std::fprintf(stderr, "cannot take the file manager's name\n");
        return 1;
    }
    const QString output = QString::fromLocal8Bit(argv[2]);
    qsizetype written = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const auto calls = fileManager.showItemsCalls();
        if (calls.size() == written)
            return;
        QFile file(output);
        if (!file.open(QIODevice::Append))
            return;
        for (; written < calls.size(); ++written) {
            for (const QString& uri : calls.at(written).uris)
                file.write(uri.toUtf8() + '\n');
            file.write("startup: " + calls.at(written).startupId.toUtf8() + '\n');
        }
    });
    poll.start(50);
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
