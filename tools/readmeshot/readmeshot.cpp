// readmeshot: the README's screenshot. Shows the controller's window and the
// simulated kit's window side by side on a colour panel, connects them,
// switches the front light on, drops a photo on the controller's drop area
// and, while the drop area still shows the photo and the kit shows what the
// panel got, writes the two windows as a PNG. Run it on a real X display
// (tools/make-readme-screenshot.sh runs it under Xvfb).
//   readmeshot PHOTO OUTPUT.png

#include "mainwindow.h"
#include "screenscaling.h"
#include "simboard.h"
#include "simkit.h"
#include "simwindow.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QUrl>

#include <cstdio>

namespace {

constexpr int TimeoutMs = 20000;
const char Model[] = "LPM027M128B";
// Room around and between the windows, on a quiet desktop colour.
constexpr int Margin = 16;
const QColor Desktop(0x4a, 0x53, 0x5c);

bool fail(const char *what)
{
    std::fprintf(stderr, "readmeshot: %s\n", what);
    return false;
}

bool run(const QString &photo, const QString &output)
{
    SimKit kit;
    if (!kit.board()->setModelName(QLatin1String(Model)))
        return fail("unknown panel model");
    // As the kit's program starts it, fresh from the factory, and held the
    // way the photo reads upright.
    kit.setFactoryFresh(true);
    const QSize photoSize = QImageReader(photo).size();
    kit.setView(photoSize.width() > photoSize.height() ? PanelStream::View::Landscape
                                                       : PanelStream::View::Portrait);
    if (!kit.start())
        return fail("cannot start the simulated kit");

    // Without a window manager, windows stack in the order they are shown:
    // the desktop first.
    QWidget desktop;
    QPalette palette = desktop.palette();
    palette.setColor(QPalette::Window, Desktop);
    desktop.setPalette(palette);
    desktop.setAutoFillBackground(true);
    desktop.setGeometry(0, 0, 1, 1);
    desktop.show();

    MainWindow controller;
    controller.move(Margin, Margin);
    controller.show();
    if (!QTest::qWaitForWindowExposed(&controller))
        return fail("the controller's window does not show");
    SimWindow simWindow(&kit);
    simWindow.move(controller.frameGeometry().right() + 1 + Margin, Margin);
    simWindow.show();
    if (!QTest::qWaitForWindowExposed(&simWindow))
        return fail("the kit's window does not show");

    if (!controller.connectToPort(kit.portName(), false))
        return fail("cannot connect");
    auto *model = controller.findChild<QLabel *>(QStringLiteral("lblModel"));
    if (!QTest::qWaitFor([model] { return model->text() == QLatin1String(Model); }, TimeoutMs))
        return fail("the kit does not answer");

    controller.findChild<QPushButton *>(QStringLiteral("btnLEDOn"))->click();
    if (!QTest::qWaitFor([&kit] { return kit.board()->isLedOn(); }, TimeoutMs))
        return fail("the light does not come on");

    // Dropped as a file manager drops a file.
    auto *area = controller.findChild<QWidget *>(QStringLiteral("dropArea"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(photo)});
    const QPoint middle = area->rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &enter);
    QDropEvent drop(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &drop);
    if (!QTest::qWaitFor([&kit] { return kit.board()->lastCommand().startsWith(QLatin1String("upload")); },
                         TimeoutMs))
        return fail("the photo does not reach the kit");
    // The desktop around both windows as they are now, everything painted,
    // well before the drop area puts its prompt back.
    const QRect both = controller.frameGeometry().united(simWindow.frameGeometry());
    desktop.setGeometry(both.adjusted(-Margin, -Margin, Margin, Margin));
    QTest::qWait(150);

    const QRect shown = desktop.geometry();
    const QPixmap shot = controller.screen()->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height());
    if (!shot.save(output, "PNG"))
        return fail("cannot write the screenshot");
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    ScreenScaling::keepQt5Scaling();
    QApplication app(argc, argv);
    ScreenScaling::restoreEnvironment();
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fputs("usage: readmeshot PHOTO OUTPUT.png\n", stderr);
        return 2;
    }
    return run(arguments.at(1), arguments.at(2)) ? 0 : 1;
}
