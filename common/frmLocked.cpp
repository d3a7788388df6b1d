// frmLocked: the notice window of the queue lock, and the notice that drives it during a wait.
#include "common/frmLocked.h"

#include "common/form_setup.h"

#include <QApplication>
#include <QFont>
#include <QStyle>

namespace common {

using namespace platform::ui;

frmLocked::frmLocked() : Form(QStringLiteral("frmLocked"))
{
    setBorderStyle(bsFixedDialog);
    setClientSize(4320, 1500);
    setCaption(QString());

    Frame1 = add<Frame>(QStringLiteral("Frame1"));
    Frame1->move(120, 60, 4080, 1320);

    Image1 = add<Image>(QStringLiteral("Image1"), Frame1);
    Image1->move(240, 330, 480, 480);
    Image1->setPicture(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));

    QFont times(QStringLiteral("Times New Roman"));
    times.setPointSize(10);
    Label2 = add<Label>(QStringLiteral("Label2"), Frame1);
    Label2->move(900, 240, 3000, 315);
    Label2->setFont(times);
    Label2->setCaption(QStringLiteral("Locked by machine :"));

    QFont name = font();
    name.setBold(true);
    name.setPointSize(10);
    Label1 = add<Label>(QStringLiteral("Label1"), Frame1);
    Label1->move(900, 660, 3000, 375);
    Label1->setFont(name);
}

void frmLocked::onLoad()
{
    CenterForm(this);
}

namespace {

class FrmLockedNotice final : public LockNotice
{
public:
    ~FrmLockedNotice() override { m_form.unload(); }
    QString holderName() const override { return m_form.Label1->caption(); }
    void showHolder(const QString& name) override
    {
        // The wait processes no window messages, so everything shown is painted here and now.
        m_form.showModeless();
        m_form.repaint();
        m_form.Label1->setCaption(name);
        m_form.Label1->refresh();
    }

private:
    frmLocked m_form;
};

} // namespace

std::unique_ptr<LockNotice> makeFrmLockedNotice()
{
    return std::make_unique<FrmLockedNotice>();
}

} // namespace common
