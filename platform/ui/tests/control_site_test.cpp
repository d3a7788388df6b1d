// Control hosting: the property bag's defaults, the host window's properties by name, and the Tab
// keystroke that moves the focus on before the sender goes on.
#include "platform/ui/control_site.h"

#include "platform/core/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/test_driver.h"
#include "testkit/testkit.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>

using namespace platform::ui;

TEST(ControlSiteTest, PropertyBagKeepsOnlyWhatDiffersFromTheDefault)
{
    PropertyBag bag;
    bag.writeProperty(QStringLiteral("Hour"), QStringLiteral("00"), QStringLiteral("00"));
    bag.writeProperty(QStringLiteral("Enabled"), false, true);
    bag.writeProperty(QStringLiteral("Tag"), QString()); // no default: always written
    EXPECT_FALSE(bag.contains(QStringLiteral("Hour")));
    EXPECT_EQ(bag.readProperty(QStringLiteral("Hour"), QStringLiteral("00")).toString(),
              QStringLiteral("00"));
    EXPECT_FALSE(bag.readProperty(QStringLiteral("Enabled"), true).toBool());
    EXPECT_TRUE(bag.contains(QStringLiteral("Tag")));
    // Writing the default later removes a value written before.
    bag.writeProperty(QStringLiteral("Enabled"), true, true);
    EXPECT_FALSE(bag.contains(QStringLiteral("Enabled")));
}

TEST(ControlSiteTest, HostWindowPropertiesByName)
{
    UiTestScope ui;
    Form form(QStringLiteral("FrmHost"));
    auto* text = form.add<TextBox>(QStringLiteral("Text1"));
    form.setRightToLeft(true);
    EXPECT_TRUE(hostWindowProperty(text->widget(), "RightToLeft").toBool());
    form.setRightToLeft(false);
    EXPECT_FALSE(hostWindowProperty(text->widget(), "RightToLeft").toBool());

    QWidget plain;
    auto* child = new QWidget(&plain);
    try {
        hostWindowProperty(child, "RightToLeft");
        ADD_FAILURE() << "a window without the property answered";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.number(), ErrNoSuchProperty);
    }
    plain.setProperty("RightToLeft", true);
    EXPECT_TRUE(hostWindowProperty(child, "RightToLeft").toBool());
}

TEST(ControlSiteTest, TheTabKeystrokeIsProcessedBeforeTheSenderGoesOn)
{
    UiTestScope ui;
    // Declared before the window: destroying the window moves the focus once more, and the
    // recording slot must still find its list.
    QStringList left;
    QWidget window;
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    second->move(0, 30);
    QObject::connect(qApp, &QApplication::focusChanged, &window, [&](QWidget* old, QWidget*) {
        if (old) left << old->objectName();
    });
    first->setObjectName(QStringLiteral("first"));
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    first->setFocus();
    left.clear();
    sendTabKeystroke();
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_EQ(left, QStringList{QStringLiteral("first")});
}
