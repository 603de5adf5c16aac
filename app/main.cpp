#include "mainwindow.h"

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDebug>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral("0.3"));
    QApplication::setApplicationName(QStringLiteral("Pelta RovIre Controller"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Pelta RovIre Controller"));
    parser.addHelpOption();
    parser.addVersionOption();

    QCommandLineOption batchModeOption(QStringLiteral("batch-mode"),
                                       QCoreApplication::translate("main", "Run in batch mode"));
    parser.addOption(batchModeOption);

    parser.process(app);

    MainWindow window;
    if (parser.isSet(batchModeOption))
        qDebug() << "Running in batch mode...";
    else
        window.show();

    return app.exec();
}
