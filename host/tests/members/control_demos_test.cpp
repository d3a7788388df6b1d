// The host's demo windows of the time box and the item-details panel, run as the host runs them and
// driven by the test: each member answers what the window's control holds when it closes.
#include "controls/dates/txtTime.h"
#include "controls/goodspane/ItemDetails.h"
#include "demo_host_test.h"
#include "host/member_registry.h"
#include "platform/data/connection.h"
#include "platform/store/settings_store.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/test_driver.h"
#include "testkit/testkit.h"
#include "tools/accounts/GetAccNoFromTree.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <tuple>

namespace ui = platform::ui;

namespace {

class ControlDemosTest : public DemoHostTest
{
protected:
    void TearDown() override { tools::accounts::unloadKeptBrowseAcc(); }

    template <class T> static T* customControl(ui::Form& f, const char* name)
    {
        ui::Control* c = f.control(QString::fromLatin1(name));
        return c ? qobject_cast<T*>(c->widget()) : nullptr;
    }
};

} // namespace

TEST_F(ControlDemosTest, TimeBoxDemoAnswersTheValue)
{
    ASSERT_TRUE(registry.contains(QStringLiteral("TimeBoxDemo")));
    ui::TestDriver::onModal(QStringLiteral("FrmTimeDemo"), [&](ui::Form& f) {
        auto* box = customControl<dates::txtTime>(f, "txtTime1");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Value(), QStringLiteral("07:05"));
        // The user steps the minute past the hour and leaves the box.
        QApplication::setActiveWindow(&f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        box->txtM()->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), box->txtM());
        box->setMinute(QStringLiteral("59"));
        QTest::keyClick(box->txtM(), Qt::Key_Up);
        QTest::keyClick(box->txtM(), Qt::Key_Return);
        f.hide();
    });
    EXPECT_EQ(registry.call(QStringLiteral("TimeBoxDemo"), {QStringLiteral("7:5")}), QStringLiteral("08:00"));
}

TEST_F(ControlDemosTest, TheDateAndTimeBoxDemosOpenWithTheFocusInTheirBox)
{
    // As a dialog opens on its first field: the box has the focus, not the OK button.
    for (const auto& [member, window, box] :
         {std::tuple{"DateBoxDemo", "FrmDateDemo", "txtDate1"}, std::tuple{"TimeBoxDemo", "FrmTimeDemo", "txtTime1"}}) {
        SCOPED_TRACE(member);
        bool seen = false;
        ui::TestDriver::onModal(QString::fromLatin1(window), [&, box = box](ui::Form& f) {
            QApplication::setActiveWindow(&f);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
            QWidget* focus = QApplication::focusWidget();
            QWidget* boxWidget = f.control(QString::fromLatin1(box))->widget();
            ASSERT_NE(focus, nullptr);
            EXPECT_TRUE(boxWidget->isAncestorOf(focus)) << focus->metaObject()->className();
            seen = true;
            f.hide();
        });
        registry.call(QString::fromLatin1(member), {});
        EXPECT_TRUE(seen);
    }
}

TEST_F(ControlDemosTest, ItemDetailsDemoAnswersDockingAndHiddenPrice)
{
    ASSERT_TRUE(registry.contains(QStringLiteral("ItemDetailsDemo")));
    ui::TestDriver::onModal(QStringLiteral("FrmItemDemo"), [&](ui::Form& f) {
        auto* panel = customControl<goodspane::ItemDetails>(f, "ItemDetails1");
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->RightToLeft());
        EXPECT_EQ(panel->Available(), QStringLiteral("40"));
        QTest::mouseClick(panel->ChkHidePrice(), Qt::LeftButton, {}, panel->ChkHidePrice()->rect().center());
        QTest::mouseClick(panel->Check1(), Qt::LeftButton);
        f.hide();
    });
    EXPECT_EQ(registry.call(QStringLiteral("ItemDetailsDemo"), {QStringLiteral("False"), QStringLiteral("1"),
                                                                QStringLiteral("0"), QStringLiteral("40")}),
              QStringLiteral("0,1"));

    // Unanswered, as a scripting client runs it: the window closes and the values given come back.
    ui::TestDriver::onModal(QStringLiteral("FrmItemDemo"), [&](ui::Form& f) { f.hide(); });
    EXPECT_EQ(registry.call(QStringLiteral("ItemDetailsDemo"),
                            {QStringLiteral("True"), QStringLiteral("0"), QStringLiteral("1")}),
              QStringLiteral("0,1"));
}
