/*
 * Keeps a list of attached kits current while the dialog exists and hands back the port path of
 * the selected one. Each timer tick asks the installed source, or the system's discovery when none
 * is set, rebuilds the list and puts the current row back. The path travels in each item's user
 * data, from where selectedPort reads it. The source and the given port are shared by all dialogs,
 * so a change shows at the next tick.
 */
#include "connectdialog.h"
#include "ui_connectdialog.h"

#include "portaccess.h"
#include "tavikprotocol.h"

#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>

namespace {

QList<ConnectDialog::Devkit> systemDevkits()
{
    QList<ConnectDialog::Devkit> kits;
    for (const QSerialPortInfo &info : TavikProtocol::availableDevkits())
        kits.append({info.portName(), info.serialNumber(), info.systemLocation()});
    return kits;
}

ConnectDialog::DevkitSource &devkitSource()
{
    // Created on the first call, so a source can be set before any dialog exists.
    static ConnectDialog::DevkitSource source;
    return source;
}

QString &givenPort()
{
    static QString port;
    return port;
}

} // namespace

ConnectDialog::ConnectDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ConnectDialog)
{
    ui->setupUi(this);
    m_timerId = startTimer(1000, Qt::CoarseTimer);
    // Fill the list before the dialog first shows.
    timerEvent(nullptr);
}

ConnectDialog::~ConnectDialog()
{
    killTimer(m_timerId);
    delete ui;
}

void ConnectDialog::setDevkitSource(const DevkitSource &source)
{
    devkitSource() = source;
}

void ConnectDialog::setGivenPort(const QString &port)
{
    givenPort() = port;
}

QString ConnectDialog::selectedPort() const
{
    const QList<QListWidgetItem *> selected = ui->lstPorts->selectedItems();
    if (selected.isEmpty())
        return QString();
    return selected.first()->data(Qt::UserRole).toString();
}

void ConnectDialog::timerEvent(QTimerEvent *event)
{
    // Null when the constructor calls, so the event must stay unread.
    Q_UNUSED(event);

    // Read before the list is cleared, after which no row is current.
    const int previousRow = ui->lstPorts->currentRow();
    const QList<Devkit> kits = devkitSource() ? devkitSource()() : systemDevkits();

    // Rebuilt on every tick; the selection is carried over by row, not by kit.
    ui->lstPorts->clear();
    for (const Devkit &kit : kits) {
        auto *item = new QListWidgetItem(
                QStringLiteral("Port: %1; S/N: %2").arg(kit.portName, kit.serialNumber));
        item->setData(Qt::UserRole, kit.systemLocation);
        ui->lstPorts->addItem(item);
    }
    // A kit may come and go under the path given, as a simulated one does
    // when it restarts; a kit listed already is not listed twice.
    const QString given = givenPort();
    if (!given.isEmpty()) {
        // The resolved path decides about duplicates and is what the item hands out; the path as
        // given is only its label.
        const QString resolved = PortAccess::resolvePortName(given);
        const bool listed = std::any_of(kits.cbegin(), kits.cend(), [&resolved](const Devkit &kit) {
            return kit.systemLocation == resolved;
        });
        if (!listed && QFileInfo::exists(resolved)) {
            auto *item = new QListWidgetItem(given);
            item->setData(Qt::UserRole, resolved);
            ui->lstPorts->addItem(item);
        }
    }

    const int count = ui->lstPorts->count();
    // With row 2 of three current and one kit gone, 2 >= 2 gives row 1. An emptied list gives -1,
    // no row, and the next kit to appear then gets row 0.
    int row = previousRow;
    if (row < 0 && count > 0)
        row = 0;
    else if (row >= count)
        row = count - 1;
    ui->lstPorts->setCurrentRow(row);
}

void ConnectDialog::on_buttonBox_accepted()
{
    if (!ui->lstPorts->selectedItems().isEmpty()) {
        accept();
        return;
    }
    QMessageBox::warning(this, tr("Select a port"),
                         tr("Please select a dev kit you want to connect to. If none appear, "
                            "ensure they are plugged in, on and you have the apropriate drivers "
                            "installed."));
}
