// Help: opens the product's help page for a context number with the desktop's opener.
#pragma once

#include <QString>
#include <QUrl>
#include <memory>

namespace platform {

// What opens a document for the user (the desktop's opener); replaceable for tests.
class DesktopOpener
{
public:
    virtual ~DesktopOpener() = default;
    virtual bool openUrl(const QUrl& url) = 0;
};

// QDesktopServices::openUrl.
class SystemDesktopOpener : public DesktopOpener
{
public:
    bool openUrl(const QUrl& url) override;
};

DesktopOpener& desktopOpener();
void setDesktopOpener(std::shared_ptr<DesktopOpener> opener); // nullptr restores the real one

class ScopedDesktopOpener
{
public:
    explicit ScopedDesktopOpener(std::shared_ptr<DesktopOpener> opener);
    ~ScopedDesktopOpener();
    ScopedDesktopOpener(const ScopedDesktopOpener&) = delete;
    ScopedDesktopOpener& operator=(const ScopedDesktopOpener&) = delete;

private:
    std::shared_ptr<DesktopOpener> m_previous;
};

// The help lies beside the product as one HTML page per context number:
// <productFolder>/help/<context>.html. Answers that page's path when it exists as a file, else "".
QString helpPagePath(const QString& productFolder, int context);

// Opens the page of context with the desktop opener. Answers false, opening nothing, when the
// product folder is empty, the context is negative, the page is missing, or the opener fails.
bool showHelp(const QString& productFolder, int context);

} // namespace platform
