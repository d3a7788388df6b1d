/*
 * Builds the conversion's progress window and runs a work-copy conversion under it. convert wraps
 * the caller's progress callback so that each reader line also updates the label and bar, shows
 * the window application-modal, and hides it once makeWorkCopy returns or throws. Only during a
 * conversion does m_folder point at the folder, so the cancel button ends a running conversion and
 * otherwise does nothing.
 */
#include "import/jet/progress_window.h"

#include <QCoreApplication>

namespace import::jet {

FrmConvertOld::FrmConvertOld(std::function<QString(const QString&)> translate, bool rightToLeft)
    : platform::ui::Form(QStringLiteral("FrmConvertOld")), m_translate(std::move(translate))
{
    // An unset translation shows each text as given.
    if (!m_translate) m_translate = [](const QString& s) { return s; };
    setBorderStyle(bsFixedDialog);
    setClientSize(5400, 1680);
    setRightToLeft(rightToLeft);
    setCaption(m_translate(QStringLiteral("فتح")));
    LblTable = add<platform::ui::Label>(QStringLiteral("LblTable"));
    LblTable->move(240, 180, 4920, 315);
    ProgressBar1 = add<platform::ui::ProgressBar>(QStringLiteral("ProgressBar1"));
    ProgressBar1->move(240, 600, 4920, 300);
    CmdCancel = add<platform::ui::CommandButton>(QStringLiteral("CmdCancel"));
    CmdCancel->move(3720, 1080, 1440, 420);
    CmdCancel->setCaption(m_translate(QStringLiteral("إلغاء الأمر")));
    CmdCancel->setCancel(true);
    CmdCancel->onClick = [this] {
        if (m_folder) m_folder->cancel();
    };
}

void FrmConvertOld::showProgress(const ConversionProgress& p)
{
    LblTable->setCaption(m_translate(p.table));
    // A total of 0 would give the bar a maximum of 0, so 1 is used. The done count is clamped to
    // the bar: 700 done of 500 shows 500.
    const double total = p.total > 0 ? double(p.total) : 1.0;
    ProgressBar1->setMax(total);
    ProgressBar1->setValue(std::clamp(double(p.done), 0.0, total));
}

QString FrmConvertOld::convert(WorkCopyFolder& folder, const QString& source, const QStringList& tables,
                               JetConversion::Options options, const QString& name)
{
    m_folder = &folder;
    // The caller's callback is kept and still runs after the window's own update.
    auto outer = options.onProgress;
    options.onProgress = [this, outer](const ConversionProgress& p) {
        showProgress(p);
        if (outer) outer(p);
    };
    LblTable->setCaption(QString());
    ProgressBar1->setValue(0);
    setWindowModality(Qt::ApplicationModal);
    showModeless();
    // The guard's destructor runs on return and on an exception alike, clearing m_folder so that a
    // late click cancels nothing.
    struct Hide
    {
        FrmConvertOld* w;
        ~Hide()
        {
            w->m_folder = nullptr;
            w->hide();
        }
    } hideAfter{this};
    return folder.makeWorkCopy(source, tables, options, name);
}

} // namespace import::jet
