/*
 * Checks a newly built MainWindow against fixed expectations: texts, ranges, colours, tab order,
 * menu, and which controls can be used without a kit. init() makes a new window for each test and
 * each data row, and cleanup() deletes it. The window is not shown and no port is opened, so the
 * tests see the state its constructor leaves. Widgets are looked up by object name, which makes
 * those names something the form has to keep.
 */
#include "droparea.h"
#include "mainwindow.h"
#include "modelinfo.h"

#include <QtTest>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLCDNumber>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

// The window as it comes up, before any kit is connected.
class TestMainWindowForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void window();
    void texts_data();
    void texts();
    void disconnectedState();
    void controlRanges();
    void colourChoices();
    void numberDisplay();
    void focusOrderAndBuddy();
    void menu();

private:
    template<typename T>
    T *child(const char *name)
    {
        return m_window->findChild<T *>(QLatin1String(name));
    }

    MainWindow *m_window = nullptr;
};

void TestMainWindowForm::init()
{
    m_window = new MainWindow;
}

void TestMainWindowForm::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

void TestMainWindowForm::window()
{
    QCOMPARE(m_window->objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Orva Pelta Dev Kit control program"));
    // The window has not been shown, so this is the size it was built with, untouched by a window
    // manager.
    QCOMPARE(m_window->size(), QSize(780, 486));
    QVERIFY(!m_window->windowIcon().isNull());
    QVERIFY(m_window->windowIcon().availableSizes().contains(QSize(256, 256)));
    QCOMPARE(m_window->centralWidget(), child<QWidget>("centralWidget"));
    // The lookup as QLabel would also accept a plain label; the cast makes sure that it is a
    // DropArea.
    QVERIFY(qobject_cast<DropArea *>(child<QLabel>("dropArea")));
}

void TestMainWindowForm::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    // The object name serves as the row name too, so a failing row tells which widget is wrong.
    const auto row = [](const char *name, const char *text) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(text);
    };
    row("btnConnect", "Connect");
    row("label_2", "Firmware Version:");
    // A dash stands for a value not known yet. The window goes back to it when a kit is
    // disconnected.
    row("lblVersion", "-");
    row("btnUpdate", "Update Firmware");
    row("label_4", "LCD Installed:");
    row("lblModel", "-");
    row("lblLCDInfo", "-");
    row("btnRestore", "Restore Factory Images");
    row("btnChangeModel", "Change display to");
    row("btnDisconnect", "Disconnect");
    row("btnClearScreen", "Clear Screen");
    row("btnFillScreen", "Fill Color");
    row("label_3", "Memory Slot:");
    row("btnRecall", "Recall");
    row("btnStore", "Store");
    row("label_5", "Slide Count:");
    row("label_6", "Slide Delay (s):");
    row("btnSetSlideSettings", "Set Slide Settings");
    row("btnLEDOn", "ON");
    row("btnLEDOff", "OFF");
    row("label", "mA");
    row("btnSetDefCurrent", "Set As Default Current");
    // The same prompt must come back after a recall and after a dropped picture has been shown.
    row("dropArea", "<Drop Images Here>");
    row("verticalGroupBox_2", "Board");
    row("groupBox_2", "LCD Control");
    row("groupBox", "LED Brightness Control");
}

void TestMainWindowForm::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);

    // Looked up as a plain QWidget because the rows mix buttons, labels and group boxes. The casts
    // below then choose between text() and title(), and a widget of another class fails the row.
    QWidget *widget = m_window->findChild<QWidget *>(name);
    QVERIFY2(widget, qPrintable(name));
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        QCOMPARE(button->text(), text);
    else if (auto *label = qobject_cast<QLabel *>(widget))
        QCOMPARE(label->text(), text);
    else if (auto *group = qobject_cast<QGroupBox *>(widget))
        QCOMPARE(group->title(), text);
    else
        QFAIL("unexpected widget class");
}

void TestMainWindowForm::disconnectedState()
{
    const QList<QPushButton *> buttons = m_window->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        const bool expected = button->objectName() == QLatin1String("btnConnect");
        // isEnabledTo() also takes in the parents between button and window, so a button inside a
        // disabled container counts as disabled without a flag of its own.
        QVERIFY2(button->isEnabledTo(m_window) == expected, qPrintable(button->objectName()));
    }
    QVERIFY(!child<QWidget>("mainControls")->isEnabled());
    QVERIFY(!child<QWidget>("dropArea")->isEnabledTo(m_window));
    QVERIFY(child<QComboBox>("cmbModel")->isHidden());
    QVERIFY(child<QPushButton>("btnChangeModel")->isHidden());
    QCOMPARE(child<QComboBox>("cmbModel")->count(), 0);

    QCOMPARE(child<QWidget>("btnRecall")->toolTip(),
             QStringLiteral("<html><head/><body><p>Load image from the specified memory slot "
                            "and show on the screen.</p></body></html>"));
    QCOMPARE(child<QWidget>("btnFillScreen")->toolTip(),
             QStringLiteral("<html><head/><body><p>Fill the screen with a solid color.</p>"
                            "</body></html>"));
    QCOMPARE(child<QWidget>("btnClearScreen")->toolTip(),
             QStringLiteral("<html><head/><body><p>Blank the screen.</p></body></html>"));
    QCOMPARE(child<QWidget>("btnStore")->toolTip(),
             QStringLiteral("<html><head/><body><p>Save current contents of the screen into the "
                            "specified memory slot.</p></body></html>"));
    QCOMPARE(child<QWidget>("dropArea")->toolTip(),
             QStringLiteral("Drop Images Here to Display on Screen"));
    QVERIFY(child<QWidget>("btnSetSlideSettings")->toolTip().isEmpty());
}

void TestMainWindowForm::controlRanges()
{
    auto *slot = child<QSpinBox>("spnSlot");
    QCOMPARE(slot->minimum(), 1);
    // Only the limit before a connection. With the simulated board connected, it becomes 25 here
    // and 26 for spnCount.
    QCOMPARE(slot->maximum(), 99);
    QCOMPARE(slot->value(), 1);
    auto *count = child<QSpinBox>("spnCount");
    QCOMPARE(count->minimum(), 1);
    QCOMPARE(count->maximum(), 99);
    QCOMPARE(count->value(), 1);

    auto *delay = child<QDoubleSpinBox>("spnDelay");
    QCOMPARE(delay->decimals(), 2);
    // The board counts the delay in steps of 0.02 s, so 0.02 to 5.1 stands for 1 to 255 and a
    // single step moves by one unit. Changing the step or the decimals would allow values the
    // board cannot take exactly.
    QCOMPARE(delay->minimum(), 0.02);
    QCOMPARE(delay->maximum(), 5.1);
    QCOMPARE(delay->singleStep(), 0.02);
    QCOMPARE(delay->value(), 3.0);
    QCOMPARE(delay->text(), QStringLiteral("3.00"));

    auto *slider = child<QSlider>("sldLEDCurrent");
    QCOMPARE(slider->orientation(), Qt::Horizontal);
    // The slider counts tenths of a milliampere: 10 to 250 is 1.0 to 25.0 mA, the start value 200
    // is 20.0 mA, and the ticks are 5 mA apart.
    QCOMPARE(slider->minimum(), 10);
    QCOMPARE(slider->maximum(), 250);
    QCOMPARE(slider->singleStep(), 1);
    QCOMPARE(slider->value(), 200);
    QCOMPARE(slider->tickPosition(), QSlider::TicksAbove);
    QCOMPARE(slider->tickInterval(), 50);
    // With tracking on, valueChanged comes during a drag and not just at its end.
    QVERIFY(slider->hasTracking());
}

void TestMainWindowForm::colourChoices()
{
    auto *colours = child<QComboBox>("cbColor");
    // The order of the entries is not that of the colour codes: White is at index 1 but is sent as
    // 7, and Magenta at index 6 is sent as 5. An index must therefore not be used as a code.
    const QStringList expected{QStringLiteral("Black"), QStringLiteral("White"),
                               QStringLiteral("Red"),   QStringLiteral("Green"),
                               QStringLiteral("Blue"),  QStringLiteral("Cyan"),
                               QStringLiteral("Magenta"), QStringLiteral("Yellow")};
    QStringList entries;
    for (int i = 0; i < colours->count(); ++i)
        entries << colours->itemText(i);
    QCOMPARE(entries, expected);
    QCOMPARE(colours->currentText(), QStringLiteral("Black"));
    // Every entry is passed to the board by name, so each must be a catalogue colour.
    for (const QString &name : entries)
        QVERIFY2(colorCodes.contains(name), qPrintable(name));
}

void TestMainWindowForm::numberDisplay()
{
    auto *lcd = child<QLCDNumber>("lcdLEDCurrent");
    QCOMPARE(lcd->value(), 20.0);
    // The display shows milliamperes and the slider tenths of them, so 20.0 * 10 has to equal 200
    // from the start.
    QCOMPARE(lcd->value() * 10, double(child<QSlider>("sldLEDCurrent")->value()));
    QCOMPARE(lcd->digitCount(), 5);
    QCOMPARE(lcd->segmentStyle(), QLCDNumber::Flat);
    QVERIFY(!lcd->smallDecimalPoint());
    QCOMPARE(lcd->frameShape(), QFrame::NoFrame);
    QVERIFY(lcd->autoFillBackground());

    const QPalette palette = lcd->palette();
    // Both groups must agree, or the display would change colour whenever the window loses the
    // focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        QCOMPARE(palette.color(group, QPalette::WindowText), QColor(138, 226, 52));
        QCOMPARE(palette.color(group, QPalette::Base), QColor(255, 255, 255));
        QCOMPARE(palette.color(group, QPalette::Window), QColor(0, 0, 0));
    }
    QCOMPARE(palette.color(QPalette::Disabled, QPalette::WindowText), QColor(78, 154, 6));
    QCOMPARE(palette.color(QPalette::Disabled, QPalette::Base), QColor(0, 0, 0));
    QCOMPARE(palette.color(QPalette::Disabled, QPalette::Window), QColor(0, 0, 0));

    auto *area = child<QLabel>("dropArea");
    QVERIFY(area->autoFillBackground());
    // Without scaling, a picture larger than the area is cropped instead of shrunk.
    QVERIFY(!area->hasScaledContents());
    QVERIFY(area->wordWrap());
    QCOMPARE(area->alignment(), Qt::AlignCenter);
    // The minimum keeps the area usable in a small window, and the Expanding policies let it take
    // up spare room in both directions.
    QCOMPARE(area->minimumSize(), QSize(128, 128));
    QCOMPARE(area->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(area->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
}

void TestMainWindowForm::focusOrderAndBuddy()
{
    QCOMPARE(child<QLabel>("label_3")->buddy(), child<QWidget>("spnSlot"));

    // Neighbours in this list must also be neighbours in the focus chain. spnDelay and
    // btnSetSlideSettings are not listed, and the loop does not skip them, so putting either
    // between two listed widgets fails the test.
    const QStringList order{
            QStringLiteral("btnConnect"),     QStringLiteral("btnDisconnect"),
            QStringLiteral("btnClearScreen"), QStringLiteral("cbColor"),
            QStringLiteral("btnFillScreen"),  QStringLiteral("spnSlot"),
            QStringLiteral("btnRecall"),      QStringLiteral("btnStore"),
            QStringLiteral("spnCount"),       QStringLiteral("btnLEDOn"),
            QStringLiteral("btnLEDOff"),      QStringLiteral("sldLEDCurrent"),
            QStringLiteral("btnSetDefCurrent"), QStringLiteral("btnRestore"),
            QStringLiteral("btnUpdate")};
    // Stops one short of the end, since the last entry has no listed successor.
    for (int i = 0; i + 1 < order.size(); ++i) {
        QWidget *from = m_window->findChild<QWidget *>(order.at(i));
        QWidget *to = m_window->findChild<QWidget *>(order.at(i + 1));
        QVERIFY(from && to);
        // Skip what Tab skips, and the inner editor of a spin box.
        QWidget *next = from->nextInFocusChain();
        // A spin box's editor is its child and comes up in the chain as well. Without the parent
        // check, spnSlot would seem to lead to its own editor and not to btnRecall.
        while (next && (next->focusPolicy() == Qt::NoFocus || next->parentWidget() == from))
            next = next->nextInFocusChain();
        QVERIFY2(next == to, qPrintable(order.at(i) + QLatin1String(" -> ") + order.at(i + 1) + QLatin1String(" got ") + (next ? next->objectName() : QString())));
    }
}

void TestMainWindowForm::menu()
{
    auto *bar = child<QMenuBar>("menuBar");
    QCOMPARE(m_window->menuBar(), bar);
    auto *help = child<QMenu>("menuHelp");
    QCOMPARE(help->title(), QStringLiteral("&Help"));
    QCOMPARE(bar->actions().size(), 1);
    // A menu bar holds actions, not menus, so the Help menu is recognised by its menuAction().
    QCOMPARE(bar->actions().first(), help->menuAction());
    const QList<QAction *> actions = help->actions();
    // The size comes first because a failed QCOMPARE leaves the function, which keeps at(0) and
    // at(1) within the list.
    QCOMPARE(actions.size(), 2);
    QCOMPARE(actions.at(0)->objectName(), QStringLiteral("action_About"));
    QCOMPARE(actions.at(0)->text(), QStringLiteral("&About"));
    QCOMPARE(actions.at(1)->objectName(), QStringLiteral("action_Support"));
    QCOMPARE(actions.at(1)->text(), QStringLiteral("&Support"));
}

// Defines main(), so this test has to be built as a program separate from the other one.
QTEST_MAIN(TestMainWindowForm)

#include "tst_mainwindowform.moc"
