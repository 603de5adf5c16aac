// Reports a colour 400 x 240 panel to a session and checks that the session
// can restore it: the factory pictures must have come with the library.

#include "factoryimages.h"
#include "tavikprotocol.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    TavikProtocol session;
    session.readAnswers("display_model=LPM027M128B\n");

    int failures = 0;
    auto check = [&failures](bool ok, const char *what) {
        std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
        failures += ok ? 0 : 1;
    };
    check(session.modelName() == QLatin1String("LPM027M128B"), "the session took the model");
    check(session.isResetable(), "the session is resettable");

    const QString folder = session.imageFolder();
    const QStringList names = FactoryImages::pictureNames(folder);
    std::printf("folder \"%s\", %d pictures\n", qPrintable(folder), int(names.size()));
    check(names.size() == 10, "the panel has ten factory pictures");
    bool readable = !names.isEmpty();
    for (const QString &name : names) {
        QFile file(folder + QLatin1Char('/') + name);
        readable = readable && file.open(QIODevice::ReadOnly) && file.size() > 0;
    }
    check(readable, "every picture can be read");

    return failures == 0 ? 0 : 1;
}
