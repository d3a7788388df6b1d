// Form1's layout, its blinking label and its progress bar.
#include "mend/form1.h"

#include <QCoreApplication>

namespace mend {

using namespace platform::ui;

Form1::Form1() : Form(QStringLiteral("Form1"))
{
    setBorderStyle(bsFixedDialog);
    setClientSize(6360, 705);
    Form::setCaption(QStringLiteral("."));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    setWindowFlag(Qt::Tool, true); // not in the taskbar

    Label2 = add<Label>(QStringLiteral("Label2"));
    Label2->move(1755, 120, 2865, 225);
    Label2->setCaption(QStringLiteral("Waiting...الرجاء الإنتظار "));
    Label2->setAlignment(2); // centred
    ShapeOut = addItem<Shape>(QStringLiteral("ShapeOut"), 0);
    ShapeOut->move(180, 405, 6030, 195);
    ShapeIN = addItem<Shape>(QStringLiteral("ShapeIN"), 0);
    ShapeIN->move(210, 435, 15, 135);
    ShapeIN->setBorderColor(QColor(0, 0, 128));
    ShapeIN->setFillColor(QColor(0, 0, 128));
    ShapeIN->setFillStyle(0);
    File1 = add<ListBox>(QStringLiteral("File1"));
    File1->move(-540, -105, 375, 60);
    File1->setVisible(false); // never shown: the runs only read it
    Timer1 = add<Timer>(QStringLiteral("Timer1"));
    Timer1->onTimer = [this] { blink(); };
    Timer1->setInterval(500);
    centerOnScreen();
}

void Form1::showWindow()
{
    if (!isVisible()) showModeless();
}

void Form1::setProgress(int twips)
{
    ShapeIN->setWidth(std::clamp(twips, 0, 6000));
}

void Form1::listFiles(const QStringList& files)
{
    File1->clear();
    for (const QString& f : files)
        File1->addItem(f);
}

void Form1::processEvents()
{
    QCoreApplication::processEvents();
}

void Form1::blink()
{
    Label2->setVisible(!Label2->visible());
}

void Form1::onQueryUnload(bool& cancel, bool closing)
{
    if (!closing) return;
    // The window never closes through the user: the runs stop after the file in hand.
    m_stopRequested = true;
    cancel = true;
}

} // namespace mend
