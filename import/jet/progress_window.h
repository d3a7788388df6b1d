// The window shown while an older edition's file is converted into its work copy: the table being
// read, a bar of its rows, and a button that ends the conversion.
#pragma once

#include "import/jet/work_copy.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include <functional>

namespace import::jet {

class FrmConvertOld : public platform::ui::Form
{
    Q_OBJECT
public:
    // translate: the importer's translation of a text (its GetLangMsg); rightToLeft for Arabic.
    explicit FrmConvertOld(std::function<QString(const QString&)> translate, bool rightToLeft = true);

    // Makes the work copy with this window shown over the importer window; the button ends the
    // conversion. Answers as WorkCopyFolder::makeWorkCopy does ("" when cancelled) and hides
    // itself whatever happens.
    QString convert(WorkCopyFolder& folder, const QString& source, const QStringList& tables,
                    JetConversion::Options options, const QString& name = WorkCopyFolder::defaultName());

    // Shows a progress line of the reader.
    void showProgress(const ConversionProgress& p);

    platform::ui::Label* LblTable;
    platform::ui::ProgressBar* ProgressBar1;
    platform::ui::CommandButton* CmdCancel;

private:
    std::function<QString(const QString&)> m_translate;
    WorkCopyFolder* m_folder = nullptr;
};

} // namespace import::jet
