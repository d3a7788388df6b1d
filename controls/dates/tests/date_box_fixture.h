// Fixture for the date box tests: a shown, active host window holding a date box and a next field,
// a fixed today, and the library's per-thread state reset around each test.
#pragma once

#include "controls/dates/HijriCalendar.h"
#include "controls/dates/txtDate.h"
#include "platform/ui/test_driver.h"
#include "testkit/testkit.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <memory>

class DateBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dates::setCalendarSetting(dates::GregorianCode);
        dates::setArabicNames(false);
        dates::loadNameTables(false);
        // Saturday 1 May 2004 = 12 Rabi al-Awwal 1425 in the tabular calendar.
        dates::setTodayOverride(QDate(2004, 5, 1));
        host = std::make_unique<QWidget>();
        host->resize(300, 120);
        box = dates::placeDateBox(host.get(), 150, 150);
        next = new QLineEdit(host.get());
        next->setObjectName(QStringLiteral("next"));
        next->setGeometry(10, 60, 100, 22);
        host->show();
        QApplication::setActiveWindow(host.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }
    void TearDown() override
    {
        host.reset();
        dates::setTodayOverride(std::nullopt);
        dates::setCalendarSetting(dates::GregorianCode);
        EXPECT_TRUE(platform::ui::TestDriver::failures().isEmpty())
            << platform::ui::TestDriver::failures().join(QStringLiteral("; ")).toStdString();
    }

    // Texts of the three boxes as "y|m|d".
    QString boxes() const
    {
        return box->txtY()->text() + u'|' + box->txtM()->text() + u'|' + box->txtD()->text();
    }

    platform::ui::UiTestScope ui;
    std::unique_ptr<QWidget> host;
    dates::txtDate* box = nullptr;
    QLineEdit* next = nullptr;
};
