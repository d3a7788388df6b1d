// Set-up shared by the tests of the small windows (dialogs, hint, about, dialer): the tools
// library's hand-over, a private copy of the product's translation database, the interface
// language, and the checks of a window's picture.
#pragma once

#include "common/language.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "tools_fixture.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace toolstest {

class SmallWindowsTest : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        handOver(tools);
        tools.SetAppTitle(QStringLiteral("Tallex Test"));
        const QString lang = product.file(QStringLiteral("ZELQUA.DRV"));
        ASSERT_TRUE(QFile::copy(testkit::productDir() + QStringLiteral("/ZELQUA.DRV"), lang));
        QFile::setPermissions(lang, QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(tools.InitialLang(lang));
    }
    void setLanguage(const QString& lang)
    {
        platform::SettingsStore(SettingsName)
            .setValue(QStringLiteral("Setting"), QStringLiteral("Language"), lang);
    }
    QString setting(const QString& section, const QString& key) const
    {
        return platform::SettingsStore(SettingsName).value(section, key, QStringLiteral("<none>"));
    }
    void setSetting(const QString& section, const QString& key, const QString& value)
    {
        platform::SettingsStore(SettingsName).setValue(section, key, value);
    }

    tools::TallexTools tools;
};

// Where the pictures of the windows go.
inline QString picturesDir()
{
    const QString dir = testkit::outDir() + QStringLiteral("/../small-windows");
    QDir().mkpath(dir);
    return dir;
}

// The visible controls lie inside the window's client area and apart from each other.
inline void expectLaidOut(platform::ui::Form& f)
{
    const QRectF client(0, 0, f.scaleWidth(), f.scaleHeight());
    for (platform::ui::Control* a : f.controls()) {
        if (!a->hasPosition() || !a->visible() || a->container()) continue;
        EXPECT_TRUE(client.contains(rectOf(a))) << f.name().toStdString() << "." << a->name().toStdString();
        for (platform::ui::Control* b : f.controls()) {
            if (a != b && b->hasPosition() && b->visible() && !b->container()) {
                EXPECT_FALSE(rectOf(a).intersects(rectOf(b)))
                    << a->name().toStdString() << " / " << b->name().toStdString();
            }
        }
    }
}

// Saves the window's picture and answers the file.
inline QString savePicture(platform::ui::Form& f, const QString& suffix)
{
    const QString file = picturesDir() + QStringLiteral("/%1_%2.png").arg(f.name(), suffix);
    EXPECT_TRUE(platform::ui::grabToPng(&f, file));
    EXPECT_FALSE(QImage(file).isNull());
    return file;
}

} // namespace toolstest
